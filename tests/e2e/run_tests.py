"""run_tests.py NAME... runs the unittest modules or classes NAME, as `python3 -m unittest -v NAME...` does, and tells
what came of them by its exit status alone, so that a failure counts as one whatever the tests print.

It ends with 0 when every test ran and passed. When none failed but one or more skipped themselves, since the system
lacks what they need, it ends with SKIPPED, even where others passed, so that what counts as passed has run whole, as
GoogleTest counts a case that skips after some of its rows; then its last line gives their reasons. A run in which
anything failed, or in which nothing ran at all, ends with 1.
"""

import sys
import unittest

# The status by which a test says, by custom, that it did not run here; tests/e2e/CMakeLists.txt gives it to
# ctest as the tests' SKIP_RETURN_CODE.
SKIPPED = 77


def main(names):
    result = unittest.main(module=None, argv=[sys.argv[0], *names], verbosity=2, exit=False).result
    if not result.wasSuccessful():
        return 1
    if result.skipped:
        # Each once, on one line: a module that skips gives its reason once for all of its tests.
        print("; ".join(dict.fromkeys(" ".join(reason.split()) for _, reason in result.skipped)), file=sys.stderr)
        return SKIPPED
    if not result.testsRun:
        print("no test ran", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
