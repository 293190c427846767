#!/usr/bin/env python3
"""Damages stored documents one byte at a time and counts what the program accepts.

    mutate_documents.py ZOLMO [--seed N] [--count N]

ZOLMO is a built zolmo executable (with its building modules beside it). The script makes a
metric and an imperial project with `ZOLMO --new`, then for each mutant picks one of them,
one byte position and a new value for that byte (all from one seeded generator, so the same
seed gives the same mutants for any build), and runs `ZOLMO --dump` on the result:

    accepted   exit 0: the damaged document was read as if it were whole
    refused    exit 1: refused with a message
    crashed    anything else (a signal, an abort, a hang past the time limit)

The counts and the first accepted and crashed mutants are printed. A damaged document
should always be refused.
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile


def run(zolmo, args, timeout=20):
    try:
        p = subprocess.run([zolmo] + args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           timeout=timeout)
        return p.returncode, p.stderr.decode(errors="replace")
    except subprocess.TimeoutExpired:
        return "timeout", ""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("zolmo")
    ap.add_argument("--seed", type=int, default=12)
    ap.add_argument("--count", type=int, default=2000)
    opts = ap.parse_args()
    zolmo = os.path.abspath(opts.zolmo)

    with tempfile.TemporaryDirectory(prefix="zolmo-mutants-") as tmp:
        originals = []
        for name, extra in (("metric.zmo", []), ("imperial.zmo", ["--imperial"])):
            path = os.path.join(tmp, name)
            rc, err = run(zolmo, ["--new", path] + extra)
            if rc != 0:
                sys.exit("zolmo --new %s failed (%s): %s" % (name, rc, err))
            with open(path, "rb") as f:
                originals.append((name, f.read()))

        rng = random.Random(opts.seed)
        counts = {"accepted": 0, "refused": 0, "crashed": 0}
        examples = {"accepted": [], "crashed": []}
        mutant = os.path.join(tmp, "mutant.zmo")
        for _ in range(opts.count):
            name, good = originals[rng.randrange(len(originals))]
            at = rng.randrange(len(good))
            value = (good[at] + 1 + rng.randrange(255)) % 256  # never the byte it was
            bad = bytearray(good)
            bad[at] = value
            with open(mutant, "wb") as f:
                f.write(bad)
            rc, err = run(zolmo, ["--dump", mutant])
            kind = "accepted" if rc == 0 else "refused" if rc == 1 else "crashed"
            counts[kind] += 1
            if kind in examples and len(examples[kind]) < 10:
                examples[kind].append("%s byte %d: %d -> %d (%s)" %
                                      (name, at, good[at], value, rc))

        print("seed %d, %d mutants of %s (%d bytes) and %s (%d bytes)" %
              (opts.seed, opts.count, originals[0][0], len(originals[0][1]),
               originals[1][0], len(originals[1][1])))
        for kind in ("accepted", "refused", "crashed"):
            print("  %-9s %d" % (kind, counts[kind]))
        for kind, lines in examples.items():
            for line in lines:
                print("  %s: %s" % (kind, line))
        return 1 if counts["accepted"] or counts["crashed"] else 0


if __name__ == "__main__":
    sys.exit(main())
