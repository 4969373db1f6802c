"""The web tests' tally: one line per check, and the counts for the closing line."""


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, what, detail=""):
        if ok:
            self.passed += 1
            print("ok     " + what, flush=True)
        else:
            self.failed += 1
            print("FAILED " + what + (": " + detail if detail else ""), flush=True)
        return ok
