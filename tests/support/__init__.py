"""The helpers that the tests and benchmarks in Python share, imported as
tests.support.NAME from the source root."""
