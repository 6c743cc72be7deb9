"""Checks that the API-guard table has a row for every function the installed headers
declare, and none for a function they do not, so that a new public function cannot be
missed:

    python3 public_calls.py TEST_PROGRAM HEADER...

The rows are the parameterised tests of TEST_PROGRAM (`--gtest_list_tests`), each named
for its function. Exits 1, naming the difference, when the two differ."""

import re
import subprocess
import sys


def declared_functions(header_text):
    """The names of the functions a C header declares (not its macros, types or fields)."""
    text = re.sub(r"/\*.*?\*/|//[^\n]*", " ", header_text, flags=re.S)
    text = "\n".join(line for line in text.splitlines() if not line.lstrip().startswith("#"))
    text = re.sub(r'extern\s+"C"\s*\{', " ", text)
    text = re.sub(r"__attribute__\s*\(\((?:[^()]|\([^()]*\))*\)\)", " ", text)
    while True:  # bodies of structs, unions and enums, innermost first
        shorter = re.sub(r"\{[^{}]*\}", " ", text)
        if shorter == text:
            break
        text = shorter
    names = set()
    for statement in text.split(";"):
        statement = statement.replace("}", " ").strip()
        if not statement or re.match(r"(typedef|struct|union|enum)\b", statement) and "(" not in statement:
            continue
        if statement.startswith("typedef"):
            continue
        match = re.search(r"([A-Za-z_]\w*)\s*\(\s*(.)", statement)
        if match and match.group(2) != "*":
            names.add(match.group(1))
    return names


def table_rows(test_program):
    listed = subprocess.run([test_program, "--gtest_list_tests"], capture_output=True, text=True,
                            check=True).stdout
    return {line.split()[0].rsplit("/", 1)[-1] for line in listed.splitlines()
            if line.startswith("  ") and "/" in line.split()[0]}


def main():
    test_program, headers = sys.argv[1], sys.argv[2:]
    declared = set()
    for header in headers:
        with open(header) as f:
            declared |= declared_functions(f.read())
    rows = table_rows(test_program)
    status = 0
    for name in sorted(declared - rows):
        print(f"{name}: declared in an installed header, but the API-guard table has no row")
        status = 1
    for name in sorted(rows - declared):
        print(f"{name}: a row of the API-guard table, but no installed header declares it")
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
