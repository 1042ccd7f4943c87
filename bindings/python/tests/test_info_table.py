"""The package's board types and bit texts are pelmora_info.h's table: the
generated module is what the header gives today, the enums carry exactly
the header's bits, and the tool prints the same advice."""

import importlib.util
import json
import subprocess

import pytest

import pelmora
from pelmora import _info
from support import REPO, tool_program

BENCHES = REPO / "bindings" / "python" / "tests" / "benches"


def generator():
    spec = importlib.util.spec_from_file_location("generate_python_info", REPO / "scripts" / "generate-python-info.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def test_the_module_is_what_the_header_gives():
    generated = generator().module_text()
    assert (REPO / "bindings" / "python" / "pelmora" / "_info.py").read_text() == generated
    assert open(_info.__file__).read() == generated  # the installed copy too


def test_the_enums_carry_the_headers_bits():
    assert sorted(int(bit) for bit in pelmora.FaultFlags) == [0x01, 0x02, 0x04, 0x08, 0x10, 0x40, 0x80]
    assert sorted(mask for mask, *_ in _info.FAULT_BITS) == sorted(int(bit) for bit in pelmora.FaultFlags)
    assert sorted(mask for mask, *_ in _info.STATUS_BITS) == sorted(int(bit) for bit in pelmora.StatusFlags)


# The readable ambient groups: every group but a 211's groups 2 and 3,
# whose command bytes 0x62 and 0x63 are its standby commands.
@pytest.mark.parametrize("code, kind, channels, readable", [
    (211, "PORT", 32, 0b0011), (213, "PORT", 16, 0b11), (323, "PCI", 16, 0b11),
    (430, "NETWORK", 8, 0b1), (431, "NETWORK", 16, 0b11), (543, "ALTERNATE", 8, 0b1)])
def test_board_types(code, kind, channels, readable):
    assert pelmora.BOARD_TYPES[code] == (code, pelmora.BoardKind[kind], channels, readable)
    assert [pelmora.BOARD_TYPES[code].reads_ambient(g) for g in range(4)] == [bool(readable >> g & 1) for g in range(4)]
    assert len(pelmora.BOARD_TYPES) == 15 and 215 not in pelmora.BOARD_TYPES


def test_the_tool_gives_the_same_advice():
    tool = tool_program()
    if tool is None:
        pytest.skip("no pelmora tool (set PELMORA_TOOL)")
    done = subprocess.run([tool, "info", "--type", "213", "--address", "0x300", "--json",
                           "--bench", str(BENCHES / "no_driver.toml")], capture_output=True, text=True, timeout=60)
    (advice,) = json.loads(done.stdout)["advice"]
    assert advice["flag"] == "OpenFault"
    assert advice["advice"].startswith("the transport did not open: the kernel driver is not installed")
    meaning, what_to_do = pelmora.describe_faults(0x08)[pelmora.FaultFlags.OPEN]
    assert meaning == f"OPEN: {advice['advice'].split('; install')[0]}."
    assert what_to_do == "Install or start the kernel driver; check the network stack."
    assert advice["advice"] == f"{_info.FAULT_BITS[3][2]}; {_info.FAULT_BITS[3][3]}"
