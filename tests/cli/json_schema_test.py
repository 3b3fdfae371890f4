#!/usr/bin/python3
"""dorvex-cli's --json documents and --progress=json lines, checked against the schemas in
docs/schema on virtual drives and discs (Debian's python3-jsonschema, Draft 2020-12).

Usage: json_schema_test.py DORVEX_CLI SCHEMA_FOLDER
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

import jsonschema

CLI = sys.argv[1] if len(sys.argv) > 1 else "dorvex-cli"
SCHEMAS = sys.argv[2] if len(sys.argv) > 2 else "docs/schema"

# A CD with a C1 spike over the limit and an unreadable stretch; a DVD+R with PIF over the limit.
BAD_CD = {"disc": {"profile": "cd-r", "defects": [{"kind": "spike", "lba": 3000, "level": 221},
                                                  {"kind": "unreadable", "lba": 9000}]}}
BAD_DVD = {"seed": 42, "disc": {"profile": "dvd+r", "pi": 200, "pif": 3}}


def validator(kind):
    with open(os.path.join(SCHEMAS, kind + ".schema.json"), encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    return jsonschema.Draft202012Validator(schema)


class JsonOutputTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.env = dict(os.environ)
        self.env.pop("DORVEX_VIRTUAL_DRIVES", None)
        self.env["XDG_STATE_HOME"] = os.path.join(self.dir.name, "state")

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def profile(self, content):
        name = self.path("disc.json")
        with open(name, "w", encoding="utf-8") as f:
            json.dump(content, f)
        return name

    def run_cli(self, args):
        return subprocess.run([CLI] + args, capture_output=True, env=self.env, timeout=120)

    def document(self, args, kind, exit_code=0):
        """Runs the command; its standard output must be one valid document of `kind`."""
        r = self.run_cli(args)
        self.assertEqual(r.returncode, exit_code, r.stderr.decode(errors="replace"))
        lines = r.stdout.decode("utf-8").splitlines()
        self.assertEqual(len(lines), 1, "one document, one line: %r" % lines[:3])
        doc = json.loads(lines[0])
        errors = [e.message for e in validator(kind).iter_errors(doc)]
        self.assertEqual(errors, [], " ".join(args))
        self.assertEqual(doc["schema"], "dorvex/%s/1" % kind)
        return doc, r

    def test_information_commands(self):
        cases = [
            (["--virtual-drive", "cd-r", "list"], "list", 0),
            (["list"], "list", 1),  # no drive: an empty list, the hint on standard error
            (["--virtual-drive", "dvd+r-dl", "disc-info"], "disc-info", 0),
            (["--virtual-drive", "empty", "disc-info"], "disc-info", 0),
            (["--virtual-drive", "cd-r", "drive-info"], "drive-info", 0),
            (["--virtual-drive", "cd-rw:cd-r", "media-list"], "media-list", 0),
            (["profiles"], "profiles", 0),
        ]
        for args, kind, code in cases:
            with self.subTest(args=args):
                doc, r = self.document(args + ["--json"], kind, code)
                if kind == "list" and code == 1:
                    self.assertEqual(doc["drives"], [])
                    self.assertIn(b"No Drive Detected!", r.stderr)
                if kind == "disc-info" and "dvd+r-dl" in args:
                    self.assertIn({"caption": "Number of Layers", "value": "2"}, doc["rows"])
                if kind == "media-list":
                    self.assertTrue(any("manufacturer" in row for row in doc["rows"]))

    def test_error_rate_scans(self):
        cases = [
            # profile, range, extra options, verdict, files
            ("cd-r", "0-4000", [], "pass", ["c.csv", "c.raw"]),
            (BAD_CD, "0-4000", [], "fail", ["c.csv", "c.raw"]),
            ("dvd+r", "0-20000", [], "pass", ["PI_c.csv", "PO_c.csv", "c.raw"]),
            (BAD_DVD, "0-20000", [], "fail", ["PI_c.csv", "PO_c.csv", "c.raw"]),
            ("dvd+r", "0-8000", ["--pif-sum", "8"], "not comparable", ["c.csv", "c.raw"]),
        ]
        for disc, scan_range, extra, verdict, files in cases:
            with self.subTest(disc=disc, extra=extra):
                spec = self.profile(disc) if isinstance(disc, dict) else disc
                doc, _ = self.document(
                    ["--virtual-drive", spec, "scan", "bler", "--range", scan_range, "--csv",
                     self.path("c.csv"), "--raw", self.path("c.raw"), "--json"] + extra,
                    "scan-bler")
                self.assertEqual(doc["status"], "done")
                self.assertEqual(doc["verdict"]["result"], verdict)
                self.assertEqual(sorted(os.path.basename(f) for f in doc["files"]), sorted(files))
                self.assertTrue(doc["saved"])
                names = [c["name"] for c in doc["counts"]]
                self.assertEqual(names, ["PI", "PIF"] if "sums" in doc else ["C1", "C2"])
                if disc is BAD_CD:
                    first = doc["verdict"]["limits"][0]["first"]
                    self.assertEqual(first["label"], "00:42:74")
                    self.assertEqual(doc["verdict"]["unreadable"], 2)

    def test_refused_scan_is_a_document(self):
        doc, r = self.document(
            ["--virtual-drive", "dvd+r-blank", "scan", "bler", "--json"], "scan-bler", 1)
        self.assertEqual(doc["status"], "refused")
        self.assertEqual(doc["reason"],
                         "Test range error ! The disc is blank: nothing is recorded on it.")
        doc, _ = self.document(["--virtual-drive", "empty", "perf", "rate", "--json"], "perf", 1)
        self.assertEqual((doc["status"], doc["reason"]), ("refused", "No disc in the drive."))

    def test_groove_scans_and_performance(self):
        doc, _ = self.document(["--virtual-drive", "cd-r-blank", "scan", "atip", "--csv",
                                self.path("a.csv"), "--json"], "scan-atip")
        self.assertEqual([c["name"] for c in doc["counts"]], ["ATER", "Cont."])
        self.assertEqual(doc["files"], [self.path("a.csv")])
        doc, _ = self.document(["--virtual-drive", "dvd+r-blank", "scan", "atip", "--range",
                                "0-2000", "--json"], "scan-atip")
        self.assertEqual(doc["counts"][0]["name"], "ADER")
        doc, _ = self.document(["--virtual-drive", "cd-r", "perf", "all", "--csv",
                                self.path("r.csv"), "--json"], "perf")
        self.assertEqual([p["part"] for p in doc["parts"]],
                         ["transfer rate", "full stroke", "1/3 stroke", "random"])
        self.assertIn("averageX", doc["parts"][0])
        with open(self.path("r.csv"), encoding="ascii") as f:
            self.assertEqual(len(doc["ratePoints"]), len(f.read().splitlines()))

    def scan(self, disc, name, *options):
        spec = self.profile(disc) if isinstance(disc, dict) else disc
        r = self.run_cli(["--virtual-drive", spec, "scan", "bler", "--csv", self.path(name)] +
                         list(options))
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_compare_of_saved_scans(self):
        # Two different virtual discs, made good and bad, in each layout the scans write.
        self.scan("cd-r", "good.csv", "--range", "0-4000")
        self.scan(BAD_CD, "bad.csv", "--range", "0-4000")
        os.mkdir(self.path("good"))
        os.mkdir(self.path("bad"))
        self.scan("dvd+r", "good/d.csv", "--range", "0-20000")
        self.scan(BAD_DVD, "bad/d.csv", "--range", "0-20000")
        self.scan("dvd+r", "one.csv", "--range", "0-8000", "--pif-sum", "8")
        doc, _ = self.document(["compare", self.path("good.csv"), self.path("bad.csv"), "--json"],
                               "compare")
        self.assertEqual([s["verdict"]["result"] for s in doc["scans"]], ["pass", "fail"])
        self.assertTrue(doc["sameKind"])
        c1 = doc["differences"][0]
        self.assertEqual(c1["count"], "C1")
        # The stretch that differs most holds the C1 spike at 00:42:74 (LBA 3074).
        self.assertLessEqual(c1["from"]["lba"], 3074)
        self.assertGreaterEqual(c1["to"]["lba"], 3074)
        self.assertGreater(c1["b"], c1["a"])

        doc, _ = self.document(["compare", self.path("good/PI_d.csv"), self.path("bad/PO_d.csv"),
                                "--json"], "compare")
        self.assertEqual(len(doc["scans"][0]["files"]), 2)  # the partner is read too
        self.assertEqual(doc["scans"][0]["sums"], {"pi": 8, "pif": 1})
        self.assertEqual(doc["scans"][1]["verdict"]["result"], "fail")
        self.assertEqual([d["count"] for d in doc["differences"]], ["PI", "PIF"])

        doc, _ = self.document(["compare", self.path("one.csv"), self.path("good.csv"), "--json"],
                               "compare")
        self.assertFalse(doc["sameKind"])
        self.assertEqual(doc["differences"], [])
        self.assertEqual(doc["scans"][0]["verdict"]["result"], "not comparable")

    def test_progress_lines(self):
        progress = validator("progress")
        cases = [
            (["--virtual-drive", "dvd+r-dl", "scan", "bler", "--range", "0-8000"], "progress"),
            (["--virtual-drive", "cd-r", "perf", "rate"], "point"),
            (["--virtual-drive", "cd-r-blank", "scan", "atip", "--range", "0-2000"], "progress"),
        ]
        for args, kind in cases:
            with self.subTest(args=args):
                r = self.run_cli(args + ["--progress=json"])
                self.assertEqual(r.returncode, 0, r.stderr)
                types = []
                for line in r.stderr.decode("utf-8").splitlines():
                    item = json.loads(line)  # every line of standard error is a JSON object
                    self.assertEqual([e.message for e in progress.iter_errors(item)], [], line)
                    types.append(item["type"])
                self.assertIn("status", types)
                self.assertIn(kind, types)
                # The text output keeps its form: the summary, or the points, as without it.
                self.assertTrue(r.stdout.decode().endswith("Done.\n"))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
