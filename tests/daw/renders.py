#!/usr/bin/python3
"""The renders of one round trip (roundtrip.sh).

  renders.py join HOST_LOG OUTDIR
      joins the per-channel files of each bounce ("BOUNCED <name> <file>..." lines of the
      log) into OUTDIR/<name>.wav
  renders.py check INPUT OUTDIR [--reference REF.wav] [--bypassed] [--tol 1e-6]
      checks OUTDIR/dry.wav, render1.wav (before the save) and render2.wav (after the
      reload), one PASS/FAIL line each:
        shape      every render has the input's frames and channels
        finite     no NaN or infinity
        dry        the host's path without the plug-in is transparent
        signal     nothing is silent
        effect     render1 differs from dry (with --bypassed: render1 equals dry)
        reload     render2 equals render1
        reference  render1 equals REF.wav, the same file through the same settings
                   outside the host
Exit status 0 only when every check passed.
"""
import argparse
import sys

import numpy as np
import soundfile as sf


def db(x):
    return float(20 * np.log10(max(x, 1e-30)))


def rms(x):
    return float(np.sqrt(np.mean(np.square(x.astype(np.float64)))))


def join(log, outdir):
    found = {}
    for line in open(log, errors="replace"):
        if line.startswith("BOUNCED "):
            parts = line.split()
            found[parts[1]] = parts[2:]
    if not found:
        sys.exit("no BOUNCED lines in " + log)
    for name, files in found.items():
        channels = [sf.read(f, dtype="float32") for f in files]
        data = np.stack([c[0] for c in channels], axis=1)
        sf.write("%s/%s.wav" % (outdir, name), data, channels[0][1], subtype="FLOAT")
    return 0


def check(a):
    inp, rate = sf.read(a.input, dtype="float32", always_2d=True)
    r = {}
    for name in ("dry", "render1", "render2"):
        r[name], rr = sf.read("%s/%s.wav" % (a.outdir, name), dtype="float32", always_2d=True)
        if rr != rate:
            print("FAIL rate   %s has %d Hz, the input %d" % (name, rr, rate))
            return 1

    failed = 0

    def report(name, ok, detail):
        nonlocal failed
        failed += 0 if ok else 1
        print("%s %-9s %s" % ("PASS" if ok else "FAIL", name, detail))

    report("shape", all(x.shape == inp.shape for x in r.values()),
           "input %s, renders %s" % (inp.shape, [x.shape for x in r.values()]))
    if failed:
        return 1
    report("finite", all(np.isfinite(x).all() for x in r.values()), "no NaN or infinity")
    d, w1, w2 = r["dry"], r["render1"], r["render2"]
    dry_error = float(np.max(np.abs(d - inp)))
    report("dry", dry_error <= 1e-6, "max|dry - input| = %.3g" % dry_error)
    report("signal", db(rms(w1)) > -100 and db(rms(w2)) > -100,
           "rms dB input %.1f, render1 %.1f, render2 %.1f" % (db(rms(inp)), db(rms(w1)), db(rms(w2))))

    if a.bypassed:
        error = float(np.max(np.abs(w1 - d)))
        report("effect", error <= a.tol, "bypassed: max|render1 - dry| = %.3g (tol %.3g)" % (error, a.tol))
    else:
        effect = db(rms(w1 - d)) - db(rms(d))
        report("effect", effect >= -60, "rms(render1 - dry) = %.1f dB re dry" % effect)

    error = float(np.max(np.abs(w2 - w1)))
    report("reload", error <= a.tol, "max|render2 - render1| = %.3g (tol %.3g)" % (error, a.tol))

    if a.reference:
        ref, rr = sf.read(a.reference, dtype="float32", always_2d=True)
        if ref.shape != w1.shape or rr != rate:
            report("reference", False, "reference %s at %d Hz, render %s" % (ref.shape, rr, w1.shape))
        else:
            error = float(np.max(np.abs(w1 - ref)))
            report("reference", error <= a.tol, "max|render1 - reference| = %.3g (tol %.3g)" % (error, a.tol))
    return 1 if failed else 0


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "join":
        return join(sys.argv[2], sys.argv[3])
    ap = argparse.ArgumentParser()
    ap.add_argument("command", choices=["check"])
    ap.add_argument("input")
    ap.add_argument("outdir")
    ap.add_argument("--reference")
    ap.add_argument("--bypassed", action="store_true")
    ap.add_argument("--tol", type=float, default=1e-6)
    return check(ap.parse_args())


if __name__ == "__main__":
    sys.exit(main())
