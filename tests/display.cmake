# Tests of the display area; add test sources to ABACOR_UNIT_TEST_SOURCES.
