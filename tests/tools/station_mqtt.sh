#!/usr/bin/env bash
# pelmora log into a real mosquitto broker, started here on a free loopback
# port with persistence and stopped here: a persistent QoS 1 subscriber
# (mosquitto_sub) receives every board's message of every sweep, although
# the broker is stopped and started again in the middle of the run; the
# SQLite output of the same run goes on meanwhile and says which sweeps
# there were.
source "$(dirname "$0")/common.sh"
tool=$1
command -v mosquitto >/dev/null || PATH=$PATH:/usr/sbin
dir=$(mktemp -d)
broker=
subscriber=
cleanup() {
  [ -n "$subscriber" ] && kill "$subscriber" 2>/dev/null
  [ -n "$broker" ] && kill "$broker" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
cd "$dir" || exit 1
port=$("$py" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
base=$(free_loopback)
unit=127.3.${base#127.0.}   # not one of the addresses the other tests use

cat >broker.conf <<CONF
listener $port 127.0.0.1
allow_anonymous true
persistence true
persistence_location $dir/
autosave_interval 1
CONF
start_broker() {
  mosquitto -c broker.conf >>broker.log 2>&1 &
  broker=$!
  for _ in $(seq 100); do "$py" -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.1)" 2>/dev/null && return; sleep 0.05; done
  echo "FAIL: the broker did not start"; cat broker.log; failures=$((failures + 1))
}
start_broker

cat >bench.toml <<TOML
[[board]]
type = 213
address = 0x300
channel.0 = { raw = 1000 }
[[unit]]
type = 431
address = "$unit"
channel.default = { raw = 500 }
TOML
cat >station.toml <<TOML
[station]
name = "bench-7"
interval = 0.05
bench = "bench.toml"
[[board]]
name = "port"
type = 213
address = 0x300
[board.channel.0]
name = "t1"
unit = "degC"
[[board]]
name = "unit"
type = 431
address = "$unit"
[board.channel.8]
name = "rh"
[[output]]
kind = "sqlite"
path = "log.sqlite"
[[output]]
kind = "mqtt"
host = "127.0.0.1"
port = $port
topic_prefix = "plant/hall2"
qos = 1
client_id = "bench-7-test"
queue_limit = 100000
TOML

# The subscriber's session is kept by the broker (-c, a client id): what
# comes while it is away, the broker holds for it.
mosquitto_sub -h 127.0.0.1 -p "$port" -i watcher -c -q 1 -t 'plant/hall2/bench-7/+' -v >messages.txt 2>sub.err &
subscriber=$!
sleep 0.5

"$tool" log station.toml --duration 3 >log.out 2>log.err &
logger=$!
# The broker goes once the log has reached it and swept a while.
for _ in $(seq 100); do grep -q mqtt_connected log.err && break; sleep 0.05; done
sleep 0.5
kill "$broker"; wait "$broker" 2>/dev/null   # the broker saves its state as it stops
sleep 0.8
start_broker
wait "$logger"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: the log exited $status"; cat log.err; failures=$((failures + 1)); }
grep -q "mqtt_disconnected" log.err && grep -q "mqtt_connected" log.err ||
  { echo "FAIL: the broker's going and coming are not events"; cat log.err; failures=$((failures + 1)); }
# The subscriber reconnects by itself; give the broker a moment to deliver.
for _ in $(seq 60); do
  [ "$(wc -l <messages.txt)" -ge "$(sqlite3 log.sqlite 'SELECT 2 * count(*) FROM sweeps')" ] && break
  sleep 0.1
done
pycheck "every message of every sweep reached the subscriber across the broker's restart" messages.txt log.sqlite <<'PY'
import json, sqlite3, sys
db = sqlite3.connect(sys.argv[2])
run_id, sweeps = db.execute("SELECT run_id, sweeps FROM runs").fetchone()
assert sweeps >= 40, sweeps
got = {}
for line in open(sys.argv[1]):
    topic, payload = line.rstrip("\n").split(" ", 1)
    m = json.loads(payload)
    assert topic == "plant/hall2/bench-7/" + m["board"], (topic, m)
    assert m["run"] == run_id and m["station"] == "bench-7", m
    got[(m["board"], m["sweep"])] = m   # duplicates after a reconnect count once
for board, channel, value in (("port", "t1", 0.5), ("unit", "rh", 0.25)):
    missing = [n for n in range(sweeps) if (board, n) not in got]
    assert not missing, (board, missing[:10], len(missing))
    for n in range(sweeps):
        m = got[(board, n)]
        assert m["state"] == "read" and m["fault_flags"] == "0x00" and m["values"] == {channel: value}, m
due = db.execute("SELECT due FROM sweeps ORDER BY sweep").fetchall()
assert [got[("port", n)]["due"] for n in range(sweeps)] == [d for (d,) in due]
PY

# With the broker gone for good, the queue keeps its newest messages up to
# its limit; what it drops is counted in events, and the other outputs
# write every sweep.
kill "$broker"; wait "$broker" 2>/dev/null
broker=
sed -e 's/^queue_limit = .*/queue_limit = 4/' -e 's/^path = "log.sqlite"/path = "alone.sqlite"/' station.toml >alone.toml
"$tool" log alone.toml --count 10 >alone.out 2>alone.err
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: a log without its broker exited $status"; cat alone.err; failures=$((failures + 1)); }
pycheck "messages beyond the queue limit are dropped, counted and reported" alone.err alone.sqlite <<'PY'
import re, sqlite3, sys
text = open(sys.argv[1]).read()
dropped = sum(int(n) for n in re.findall(r"mqtt_dropped: (\d+) messages dropped beyond the queue limit of 4", text))
assert dropped == 2 * 10 - 4, text   # two boards, ten sweeps, four kept
assert "4 MQTT messages were not taken by the broker" in text, text
db = sqlite3.connect(sys.argv[2])
assert db.execute("SELECT count(*) FROM sweeps").fetchone()[0] == 10
assert db.execute("SELECT count(*) FROM events WHERE kind = 'mqtt_dropped'").fetchone()[0] >= 1
PY

finish
