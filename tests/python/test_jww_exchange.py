"""The Python module over the C interface, as a tool author's script uses it.

Run with JWW_EXCHANGE_LIBRARY naming the shared library and the module on
PYTHONPATH (the native preset's ctest does both)."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import jww_exchange as jww

SELECTION = ("\ufeffhk0\r\nlg2\r\nly3\r\nlc5\r\n0 0 100 0\r\nci 50 25 10\r\n"
             "ch 10 40 20 0 \"テスト 1\r\npt 20 20\r\nBL 5 6 frame\r\n").encode("utf-8")
FONT = "<ＭＳ ゴシック>"


def store_of(data=SELECTION):
    store = jww.Store()
    store.OpenTempText(data)
    return store


def answer(store):
    store.S_Init()
    store.SendMem("hd")
    store.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0)
    return store.t_Mem


class Reading(unittest.TestCase):
    def test_the_order_list_and_the_records(self):
        with store_of() as store:
            self.assertEqual(store.EntN, 5)
            self.assertTrue(store.MojiCode)
            kinds = [store.EntNo(i) for i in range(store.EntN)]
            self.assertEqual(kinds, [(jww.Kind.LINE, 0), (jww.Kind.CIRCLE, 0),
                                     (jww.Kind.TEXT, 0), (jww.Kind.POINT, 0),
                                     (jww.Kind.BLOCK, 0)])
            line = store.entity(0)
            self.assertEqual((line.x1, line.y1, line.x2, line.y2), (0, 0, 100, 0))
            self.assertEqual(line.att, jww.Attr(LGrp=2, Lay=3, Col=5, Ltp=1))
            self.assertEqual(store.record(jww.Kind.CIRCLE, 0).cr, 10)
            self.assertEqual(store.count(jww.Kind.CIRCLE), 1)
            self.assertEqual(store.record(jww.Kind.BLOCK, 0).nam, "frame")

    def test_texts_outlive_the_next_call(self):
        with store_of() as store:
            text = store.entity(2)
            store.entity(4)
            store.entity(0)
            self.assertEqual((text.st, text.fo), ("テスト 1", FONT))

    def test_a_selection_in_the_code_page(self):
        saved = jww.ansi_code_page()
        self.addCleanup(jww.set_ansi_code_page, saved)
        jww.set_ansi_code_page(932)
        self.assertEqual(jww.ansi_code_page(), 932)
        with store_of("ch 0 0 1 0 \"テスト\r\n".encode("cp932")) as store:
            self.assertEqual(store.entity(0).st, "テスト")
            self.assertFalse(store.MojiCode)
        with self.assertRaises(jww.InvalidArgument):
            jww.set_ansi_code_page(-5)
        self.assertEqual(jww.ansi_code_page(), 932)


# One entity of every kind: its lines in the selection, and the fields that
# those lines give its record.
EVERY_KIND = [
    (jww.Kind.LINE, "0 1 2 3", dict(x1=0, y1=1, x2=2, y2=3)),
    (jww.Kind.CIRCLE, "ci 1 2 3", dict(cx=1, cy=2, cr=3)),
    (jww.Kind.ARC, "ci 1 2 3 4 5 6 7", dict(cx=1, cy=2, cr=3, sa=4, ea=5, he=6, ka=7)),
    (jww.Kind.TEXT, "ch 1 2 3 4 \"t u", dict(no=0, x1=1, y1=2, x2=3, y2=4, st="t u")),
    (jww.Kind.POINT, "pt 1 2", dict(px=1, py=2)),
    (jww.Kind.MARK, "pt 1 2 3 4 5", dict(px=1, py=2, bai=3, ang=4, cod=5)),
    (jww.Kind.DIM, "msg\r\n0 1 2 3\r\ncs 4 5 6 7 \"8", None),
    (jww.Kind.BLOCK, "BL 1 2 name", dict(px=1, py=2, nam="name")),
    (jww.Kind.SOLID2, "sl 1 2 3 4", dict(x1=1, y1=2, x2=3, y2=4)),
    (jww.Kind.SOLID3, "sl 1 2 3 4 5 6", dict(x1=1, y1=2, x2=3, y2=4, x3=5, y3=6)),
    (jww.Kind.SOLID4, "sl 1 2 3 4 5 6 7 8",
     dict(x1=1, y1=2, x2=3, y2=4, x3=5, y3=6, x4=7, y4=8)),
    (jww.Kind.SOLIDC, "sc 1 2 3 4 5 6 7 5", dict(cx=1, cy=2, cr=3, he=4, ka=5, sa=6, da=7, fl=5)),
    (jww.Kind.SOLIDE, "se 1 2 3 4 5 6 7 100",
     dict(cx=1, cy=2, cr=3, he=4, ka=5, sa=6, da=7, fl=100)),
    (jww.Kind.SOLIDO, "so 1 2 3 4 5 6 7 0.5",
     dict(cx=1, cy=2, cr=3, he=4, ka=5, sa=6, da=7, ri=0.5)),
    (jww.Kind.SOLIDG, "sg 1 2 3 4 5 6 7 0.5",
     dict(cx=1, cy=2, cr=3, he=4, ka=5, sa=6, da=7, ri=0.5)),
]


def renumbered(record, counter):
    """`record` with every number a value of its own and every text another."""
    for name, value in vars(record).items():
        if name == "kind":
            continue
        if isinstance(value, jww.Record):
            renumbered(value, counter)
        elif isinstance(value, str):
            setattr(record, name, "%s 点 %d" % (name, next(counter)))
        else:
            setattr(record, name, type(value)(next(counter)) + 1)
    return record


class EveryKind(unittest.TestCase):
    def setUp(self):
        lines = "\r\n".join(line for _, line, _ in EVERY_KIND) + "\r\n"
        self.store = store_of(lines.encode("utf-8"))
        self.addCleanup(self.store.close)

    def test_each_record_holds_what_its_line_gave(self):
        self.assertEqual(self.store.EntN, len(EVERY_KIND))
        for position, (kind, line, fields) in enumerate(EVERY_KIND):
            with self.subTest(kind.name):
                record = self.store.entity(position)
                self.assertEqual(record.kind, kind)
                if fields is None:
                    self.assertEqual((record.lin.x1, record.lin.y2), (0, 3))
                    self.assertEqual((record.txt.x1, record.txt.y2, record.txt.st), (4, 7, "8"))
                    continue
                self.assertEqual({name: getattr(record, name) for name in fields}, fields)

    def test_every_field_of_every_kind_can_be_changed(self):
        counter = iter(range(1000))
        for position, (kind, _, _) in enumerate(EVERY_KIND):
            with self.subTest(kind.name):
                index = self.store.EntNo(position)[1]
                changed = renumbered(self.store.entity(position), counter)
                self.store.set_record(index, changed)
                self.assertEqual(self.store.record(kind, index), changed)


class Changing(unittest.TestCase):
    def test_changed_and_removed_entities_in_the_answer(self):
        with store_of() as store:
            line = store.entity(0)
            line.x1 += 10
            line.x2 += 10
            line.att.Col = 6
            store.set_record(0, line)
            text = store.record(jww.Kind.TEXT, 0)
            text.st = "新しい text"
            store.set_record(0, text)
            store.remove(1)
            store.remove(3)
            self.assertEqual([p for p, _ in store.entities()], [0, 2, 4])
            self.assertEqual(answer(store), [
                "hd", "lg2", "ly3", "lc6", "lt1", "10 0 110 0", "cn1", "cc0", "cn\"$" + FONT,
                "ch 10 40 20 0 \"新しい text"])

    def test_refused_changes_leave_the_record(self):
        with store_of() as store:
            cases = [
                ("a text that is no str", jww.Kind.TEXT, jww.Kind.TEXT, 0, {"st": b"x"}, TypeError),
                ("an index outside", jww.Kind.LINE, jww.Kind.LINE, 1, {}, jww.InvalidArgument),
                ("a record of another kind", jww.Kind.TEXT, jww.Kind.ARC, 0, {},
                 jww.InvalidArgument),
                ("a removed record", jww.Kind.TEXT, jww.Kind.REMOVED, 0, {}, jww.InvalidArgument),
            ]
            for name, taken, kind, index, fields, error in cases:
                with self.subTest(name):
                    record = store.record(taken, 0)
                    record.__dict__.update(fields, kind=kind, x1=99)
                    with self.assertRaises(error):
                        store.set_record(index, record)
            self.assertEqual(store.record(jww.Kind.TEXT, 0).x1, 10)
            self.assertEqual(store.record(jww.Kind.LINE, 0).x1, 0)

    def test_every_argument_is_checked(self):
        with store_of() as store:
            cases = [
                ("a position past the list", lambda: store.entity(5), "position 5"),
                ("a negative position", lambda: store.EntNo(-1), "position -1"),
                ("a kind without records", lambda: store.record(jww.Kind.ARC, 0), "index 0"),
                ("no kind", lambda: store.count(16), "kind 16"),
                ("removing past the list", lambda: store.remove(5), "position 5"),
            ]
            for name, call, words in cases:
                with self.subTest(name):
                    with self.assertRaises(jww.InvalidArgument) as caught:
                        call()
                    self.assertIn(words, str(caught.exception))
                    self.assertEqual(caught.exception.status, jww.INVALID_ARGUMENT)
            self.assertEqual(store.EntN, 5)


class Appending(unittest.TestCase):
    def test_working_and_explicit_attributes(self):
        with store_of(b"") as store:
            store.A_LGrp(1)
            store.A_Col(2, 0)
            store.A_Line(0, 0, 10, 0)
            store.A_Line(0, 0, 0, 5, at=jww.Attr(LGrp=4, Lay=5, Col=7, Ltp=2))
            store.A_Line(1, 1, 1, 1)
            store.A_Text(0, 5, 5, 1, 0, "凡例")
            store.A_SColRGB(255, 0, 0)
            store.A_Solid4(0, 0, 0, 0, 1, 0, 0, 1)
            self.assertEqual(store.count(jww.Kind.LINE), 2)
            self.assertEqual(store.entity(0).att.LGrp, 1)
            self.assertEqual(store.entity(1).att, jww.Attr(LGrp=4, Lay=5, Col=7, Ltp=2))
            self.assertEqual(store.entity(2).st, "凡例")
            solid = store.entity(3)
            self.assertEqual((solid.kind, solid.Color), (jww.Kind.SOLID3, 255))
            self.assertEqual(store.aSCol, 255)


class Files(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.path = os.path.join(folder.name, "JWC_TEMP.TXT")
        with open(self.path, "wb") as file:
            file.write(SELECTION)

    def test_the_answer_replaces_the_selection(self):
        with jww.Store() as store:
            store.OpenTempFile(self.path)
            answer(store)
            store.SaveTempFile(self.path)
        with open(self.path, "rb") as file:
            self.assertTrue(file.read().startswith(b"\xef\xbb\xbfhd\r\nlg2\r\nly3\r\n"))

    def test_the_answer_in_one_call_says_what_it_lost(self):
        with jww.Store() as store:
            store.OpenTempFile(self.path)
            report = store.WriteAnswer(self.path)
        self.assertEqual((report.unwritten[jww.Kind.BLOCK], report.unwritten_total), (1, 1))
        self.assertFalse(report.whole)
        with open(self.path, "rb") as file:
            self.assertTrue(file.read().startswith(b"\xef\xbb\xbfhd\r\nlg2\r\n"))

    def test_bytes_that_did_not_decode(self):
        saved = jww.ansi_code_page()
        self.addCleanup(jww.set_ansi_code_page, saved)
        jww.set_ansi_code_page(932)
        with store_of(b"0 0 10 0\r\nch 0 0 5 0 \"\x93\x5f\x82\r\n") as store:
            self.assertEqual(store.Undecoded, (1, 2))
            report = store.WriteAnswer(self.path)
        self.assertEqual((report.undecoded_bytes, report.first_undecoded_line), (1, 2))
        self.assertFalse(report.whole)
        with store_of(b"0 0 10 0\r\n") as store:
            self.assertTrue(store.WriteAnswer(self.path).whole)

    def test_missing_and_unwritable_files(self):
        missing = os.path.join(os.path.dirname(self.path), "no such folder", "JWC_TEMP.TXT")
        with jww.Store() as store:
            with self.assertRaises(jww.NotFound):
                store.OpenTempFile(missing)
            self.assertEqual(store.EntN, 0)
            with self.assertRaises(jww.FileError) as caught:
                store.SaveTempFile(missing)
            self.assertIn("no such folder", str(caught.exception))
            store.OpenTempFile(self.path)
            with self.assertRaises(jww.FileError) as caught:
                store.WriteAnswer(missing)
            self.assertEqual(caught.exception.report.unwritten_total, 1)


class System(unittest.TestCase):
    def setUp(self):
        self.main = sys.modules["__main__"]
        self.script = getattr(self.main, "__file__", None)

    def tearDown(self):
        if self.script is None:
            self.main.__dict__.pop("__file__", None)
        else:
            self.main.__file__ = self.script
        sys.__dict__.pop("frozen", None)

    # The host runs a script through a launcher beside it and puts the
    # selection there, not beside the interpreter.
    def test_a_scripts_folder_holds_the_exchange_file_and_the_answer(self):
        with tempfile.TemporaryDirectory() as folder:
            self.main.__file__ = os.path.join(folder, "tool.py")
            self.assertEqual(jww.program_folder(), os.path.join(folder, ""))
            path = jww.exchange_file()
            self.assertEqual(path, os.path.join(folder, "JWC_TEMP.TXT"))
            with open(path, "wb") as file:
                file.write(SELECTION)
            with jww.Store() as store:
                store.OpenTempFile(jww.exchange_file())
                store.WriteAnswer()
            with open(path, "rb") as file:
                self.assertTrue(file.read().startswith(b"\xef\xbb\xbfhd\r\nlg2\r\n"))

    # A tool made into an executable of its own is that executable.
    def test_a_frozen_tools_folder_is_the_executables(self):
        sys.frozen = True
        folder = jww.program_folder()
        self.assertTrue(folder.endswith(os.sep))
        self.assertEqual(os.path.realpath(folder),
                         os.path.dirname(os.path.realpath(sys.executable)))
        self.assertEqual(jww.exchange_file(), folder + "JWC_TEMP.TXT")

    # A system install: the module in one place, the library where the
    # loader looks, and JWW_EXCHANGE_LIBRARY not set.
    @unittest.skipIf(sys.platform == "win32", "the loader is not asked on Windows")
    def test_the_loader_finds_a_library_installed_apart(self):
        library = os.environ["JWW_EXCHANGE_LIBRARY"]
        with tempfile.TemporaryDirectory() as modules, tempfile.TemporaryDirectory() as libs:
            shutil.copy(jww.__file__, modules)
            shutil.copy(library, os.path.join(libs, "libjww_exchange.so.1"))
            environment = dict(os.environ, PYTHONPATH=modules, LD_LIBRARY_PATH=libs)
            del environment["JWW_EXCHANGE_LIBRARY"]
            script = "import jww_exchange as jww; print(jww.ansi_code_page() > 0)"
            done = subprocess.run([sys.executable, "-c", script], env=environment, cwd=modules,
                                  capture_output=True, text=True)
            self.assertEqual((done.returncode, done.stdout.strip()), (0, "True"), done.stderr)


if __name__ == "__main__":
    unittest.main()
