"""The exchange library from Python, over its C interface (ctypes).

A tool for the CAD host in a few lines:

    import jww_exchange as jww
    with jww.Store() as store:
        store.OpenTempFile(jww.exchange_file())
        for position, record in store.entities():
            if record.kind == jww.Kind.LINE:
                record.x1 += 10
                record.x2 += 10
                store.set_record(store.EntNo(position)[1], record)
        report = store.WriteAnswer()
        if not report.whole:
            print("lost:", report)

Records are plain Python objects (`Record`) with the library's field names;
texts are str. Every failure raises an `Error` that carries the library's
status and its words.

The shared library is found through the environment variable
JWW_EXCHANGE_LIBRARY, else beside this file or in the lib and bin folders
of the installation it belongs to, else (not on Windows) where the system's
loader looks.
"""

import ctypes
import enum
import os
import sys
from ctypes import POINTER, byref, c_char_p, c_double, c_int32, c_size_t, c_void_p

__all__ = [
    "Error", "InvalidArgument", "NotFound", "FileError", "OutOfMemory", "Aborted", "Kind", "Record", "Attr", "Store",
    "EXCHANGE_FILE_NAME", "program_folder", "exchange_file", "ansi_code_page",
    "set_ansi_code_page", "set_esc_abort",
]

# Statuses

OK, INVALID_ARGUMENT, NOT_FOUND, IO_ERROR, OUT_OF_MEMORY, INTERNAL_ERROR, ABORTED = range(7)


class Error(Exception):
    """A call that the library refused or could not carry out."""

    def __init__(self, status, message):
        super().__init__(message)
        self.status = status


class InvalidArgument(Error, ValueError):
    pass


class NotFound(Error, FileNotFoundError):
    pass


class FileError(Error, OSError):
    pass


class OutOfMemory(Error, MemoryError):
    pass


class Aborted(Error):
    """Esc cut the answer short; the exchange file is as it was."""


_ERRORS = {INVALID_ARGUMENT: InvalidArgument, NOT_FOUND: NotFound, IO_ERROR: FileError,
           OUT_OF_MEMORY: OutOfMemory, ABORTED: Aborted}


class Kind(enum.IntEnum):
    REMOVED = 0
    LINE = 1
    CIRCLE = 2
    ARC = 3
    TEXT = 4
    POINT = 5
    MARK = 6
    DIM = 7
    BLOCK = 8
    SOLID2 = 9
    SOLID3 = 10
    SOLID4 = 11
    SOLIDC = 12
    SOLIDE = 13
    SOLIDO = 14
    SOLIDG = 15


# The C records, field for field

def _struct(name, fields):
    return type(name, (ctypes.Structure,), {"_fields_": fields})


def _doubles(*names):
    return [(name, c_double) for name in names]


_CAttr = _struct("jww_ent_attr", [(n, c_int32) for n in
                                  ("IPNo", "LGrp", "Lay", "Col", "Ltp", "Wid", "Attr")])
_CLine = _struct("jww_ent_line", [("att", _CAttr), ("CrvNo", c_int32)]
                 + _doubles("x1", "y1", "x2", "y2"))
_CText = _struct("jww_ent_text", [("att", _CAttr), ("no", c_int32), ("cc", c_int32),
                                  ("cn", c_int32)]
                 + _doubles("mw", "mh", "md", "x1", "y1", "x2", "y2")
                 + [("fo", c_char_p), ("st", c_char_p)])
_CIRCULAR = _doubles("cx", "cy", "cr", "he", "ka", "sa", "da")
_RECORDS = {
    "line": _CLine,
    "circle": _struct("jww_ent_circle", [("att", _CAttr)] + _doubles("cx", "cy", "cr")),
    "arc": _struct("jww_ent_arc", [("att", _CAttr)]
                   + _doubles("cx", "cy", "cr", "sa", "ea", "he", "ka")),
    "text": _CText,
    "pnt": _struct("jww_ent_pnt", [("att", _CAttr)] + _doubles("px", "py")),
    "mark": _struct("jww_ent_mark", [("att", _CAttr)] + _doubles("px", "py", "bai", "ang")
                    + [("cod", c_int32)]),
    "dim": _struct("jww_ent_dim", [("att", _CAttr), ("lin", _CLine), ("txt", _CText)]),
    "blk": _struct("jww_ent_blk", [("att", _CAttr)] + _doubles("px", "py")
                   + [("nam", c_char_p)]),
    "sld2": _struct("jww_ent_sld2", [("att", _CAttr), ("Color", c_int32)]
                    + _doubles("x1", "y1", "x2", "y2")),
    "sld3": _struct("jww_ent_sld3", [("att", _CAttr), ("Color", c_int32)]
                    + _doubles("x1", "y1", "x2", "y2", "x3", "y3")),
    "sld4": _struct("jww_ent_sld4", [("att", _CAttr), ("Color", c_int32)]
                    + _doubles("x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4")),
    "sldc": _struct("jww_ent_sldc", [("att", _CAttr), ("Color", c_int32)] + _CIRCULAR
                    + [("fl", c_int32)]),
    "sldd": _struct("jww_ent_sldd", [("att", _CAttr), ("Color", c_int32)] + _CIRCULAR
                    + _doubles("ri")),
}
_MEMBER_OF_KIND = {Kind.LINE: "line", Kind.CIRCLE: "circle", Kind.ARC: "arc", Kind.TEXT: "text",
                   Kind.POINT: "pnt", Kind.MARK: "mark", Kind.DIM: "dim", Kind.BLOCK: "blk",
                   Kind.SOLID2: "sld2", Kind.SOLID3: "sld3", Kind.SOLID4: "sld4",
                   Kind.SOLIDC: "sldc", Kind.SOLIDE: "sldc", Kind.SOLIDO: "sldd",
                   Kind.SOLIDG: "sldd"}


class _CEntity(ctypes.Structure):
    _anonymous_ = ("u",)
    _fields_ = [("kind", c_int32),
                ("u", type("jww_records", (ctypes.Union,), {"_fields_": list(_RECORDS.items())}))]


class _CEntNo(ctypes.Structure):
    _fields_ = [("yn", c_int32), ("no", c_int32)]


class _CAnswerReport(ctypes.Structure):
    # A count for every kind code, as the C header has it.
    _fields_ = [("unwritten", c_int32 * len(Kind)), ("unwritten_total", c_int32),
                ("undecoded_bytes", c_size_t), ("first_undecoded_line", c_size_t),
                ("unencoded_characters", c_size_t), ("whole", c_int32)]


# Records on the Python side: their texts are str and belong to Python, so
# that they outlive the next call, unlike the C interface's.

class Record:
    """A record with the library's field names as attributes."""

    def __init__(self, **fields):
        self.__dict__.update(fields)

    def __eq__(self, other):
        return isinstance(other, Record) and vars(self) == vars(other)

    def __repr__(self):
        return "Record(%s)" % ", ".join("%s=%r" % item for item in vars(self).items())


def Attr(IPNo=0, LGrp=0, Lay=0, Col=0, Ltp=0, Wid=0, Attr=0):
    """The attributes of an entity, for the appends' `at`."""
    return Record(IPNo=IPNo, LGrp=LGrp, Lay=Lay, Col=Col, Ltp=Ltp, Wid=Wid, Attr=Attr)


def _from_c(c):
    fields = {}
    for name, ctype in c._fields_:
        value = getattr(c, name)
        if isinstance(value, ctypes.Structure):
            value = _from_c(value)
        elif isinstance(value, ctypes.Array):
            value = list(value)
        elif ctype is c_char_p:
            value = value.decode("utf-8")
        fields[name] = value
    return Record(**fields)


def _to_c(record, ctype):
    c = ctype()
    for name, field_type in ctype._fields_:
        if not hasattr(record, name):
            raise InvalidArgument(INVALID_ARGUMENT,
                                  "a %s needs the field %s" % (ctype.__name__, name))
        value = getattr(record, name)
        if issubclass(field_type, ctypes.Structure):
            value = _to_c(value, field_type)
        elif field_type is c_char_p:
            value = _utf8(value)
        setattr(c, name, value)
    return c


def _utf8(text):
    if not isinstance(text, str):
        raise TypeError("a text must be str, not %s" % type(text).__name__)
    return text.encode("utf-8")


# The library

def _candidates():
    names = ("jww_exchange.dll",) if sys.platform == "win32" else ("libjww_exchange.so.1",)
    folder = os.path.dirname(os.path.abspath(__file__))
    for _ in range(4):
        for sub in ("", "lib", "bin"):
            for name in names:
                yield os.path.join(folder, sub, name)
        folder = os.path.dirname(folder)


def _load():
    named = os.environ.get("JWW_EXCHANGE_LIBRARY")
    if named:
        return ctypes.CDLL(named)
    for path in _candidates():
        if os.path.isfile(path):
            return ctypes.CDLL(path)
    # A system install puts the library where the loader looks, such as
    # lib/x86_64-linux-gnu, rather than beside the module. On Windows the
    # loader's search would take the current folder too, so it is not asked.
    if sys.platform != "win32":
        try:
            return ctypes.CDLL("libjww_exchange.so.1")
        except OSError:
            pass
    raise ImportError("jww_exchange: the shared library was not found; "
                      "set JWW_EXCHANGE_LIBRARY to its path")


_lib = _load()
_lib.jww_last_error.restype = c_char_p
_lib.jww_last_error.argtypes = []
_lib.jww_store_free.restype = None
_lib.jww_store_free.argtypes = [c_void_p]

_Store = c_void_p
_P_INT = POINTER(c_int32)
_P_ATTR = POINTER(_CAttr)
_D = c_double
_I = c_int32
_SIGNATURES = {
    "store_new": [POINTER(c_void_p)],
    "OpenTempFile": [_Store, c_char_p],
    "OpenTempText": [_Store, c_char_p, c_size_t],
    "MojiCode": [_Store, _P_INT],
    "Undecoded": [_Store, POINTER(c_size_t), POINTER(c_size_t)],
    "EntN": [_Store, _P_INT],
    "EntNo": [_Store, _I, POINTER(_CEntNo)],
    "kind_count": [_Store, _I, _P_INT],
    "get_record": [_Store, _I, _I, POINTER(_CEntity)],
    "get_entity": [_Store, _I, POINTER(_CEntity)],
    "set_record": [_Store, _I, POINTER(_CEntity)],
    "remove_entity": [_Store, _I],
    "A_LGrp": [_Store, _I], "A_Lay": [_Store, _I], "A_Col": [_Store, _I, _I],
    "A_Ltp": [_Store, _I, _I], "A_Wid": [_Store, _I],
    "A_Mjs": [_Store, _I, _D, _D, _D, _I, _I], "A_Mbs": [_Store, _I],
    "A_Font": [_Store, c_char_p], "A_PCol": [_Store, _I, _I], "A_SCol": [_Store, _I],
    "A_SColRGB": [_Store, _I, _I, _I], "A_Attr": [_Store, _I],
    "aCol": [_Store, _P_INT, _P_INT],
    "A_Line": [_Store, _P_ATTR] + [_D] * 4,
    "A_Ten": [_Store, _P_ATTR] + [_D] * 2,
    "A_Mark": [_Store, _P_ATTR] + [_D] * 4 + [_I],
    "A_Circle": [_Store, _P_ATTR] + [_D] * 3,
    "A_Arc": [_Store, _P_ATTR] + [_D] * 7,
    "A_Text": [_Store, _P_ATTR, _I] + [_D] * 4 + [c_char_p],
    "A_Dim": [_Store, _P_ATTR] + [_D] * 8 + [c_char_p],
    "A_Solid2": [_Store, _P_ATTR] + [_D] * 4,
    "A_Solid3": [_Store, _P_ATTR] + [_D] * 6,
    "A_Solid4": [_Store, _P_ATTR] + [_D] * 8,
    "A_SolidC": [_Store, _P_ATTR] + [_D] * 7 + [_I],
    "A_SolidD": [_Store, _P_ATTR] + [_D] * 7 + [_I],
    "A_SolidO": [_Store, _P_ATTR] + [_D] * 8,
    "A_SolidG": [_Store, _P_ATTR] + [_D] * 8,
    "WriteAnswer": [_Store, c_char_p, POINTER(_CAnswerReport)],
    "S_Init": [_Store], "SendMem": [_Store, c_char_p],
    "S_EntAll": [_Store] + [_I] * 8, "S_EntAllp": [_Store] + [_I] * 8,
    "StopJwwGaibu": [_Store],
    "t_MemN": [_Store, _P_INT], "t_Mem": [_Store, _I, POINTER(c_char_p)],
    "SaveTempFile": [_Store, c_char_p],
    "program_folder": [POINTER(c_char_p)],
    "ansi_code_page": [_P_INT], "set_ansi_code_page": [_I], "set_esc_abort": [_I],
}


def _checked(status, function, arguments):
    if status != OK:
        message = _lib.jww_last_error().decode("utf-8", "replace")
        raise _ERRORS.get(status, Error)(status, message)
    return status


for _name, _argtypes in _SIGNATURES.items():
    _function = getattr(_lib, "jww_" + _name)
    _function.argtypes = _argtypes
    _function.restype = c_int32
    _function.errcheck = _checked


def _call(name, *arguments):
    getattr(_lib, "jww_" + name)(*arguments)


def _path(path):
    return os.fsencode(path)


def _attr(at):
    return None if at is None else byref(_to_c(at, _CAttr))


# The appends take `at` as a keyword; the setters and writers pass their
# arguments on as they are.
_APPENDS = ("A_Line", "A_Ten", "A_Mark", "A_Circle", "A_Arc", "A_Text", "A_Dim", "A_Solid2",
            "A_Solid3", "A_Solid4", "A_SolidC", "A_SolidD", "A_SolidO", "A_SolidG")
_SETTERS = ("A_LGrp", "A_Lay", "A_Col", "A_Ltp", "A_Wid", "A_Mjs", "A_Mbs", "A_PCol", "A_SCol",
            "A_SColRGB", "A_Attr", "S_Init", "S_EntAll", "S_EntAllp", "StopJwwGaibu")


class Store:
    """One exchange file in memory; the C++ TJGdata's operations by name."""

    def __init__(self):
        handle = c_void_p()
        _call("store_new", byref(handle))
        self._handle = handle

    def close(self):
        if getattr(self, "_handle", None):
            _lib.jww_store_free(self._handle)
            self._handle = c_void_p()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def __del__(self):
        self.close()

    def _int(self, name, *arguments):
        value = c_int32()
        _call(name, self._handle, *arguments, byref(value))
        return value.value

    # Reading

    def OpenTempFile(self, path):
        _call("OpenTempFile", self._handle, _path(path))

    def OpenTempText(self, data):
        data = bytes(data)
        _call("OpenTempText", self._handle, data, len(data))

    @property
    def MojiCode(self):
        return self._int("MojiCode") != 0

    @property
    def Undecoded(self):
        """(bytes of the last read that did not decode, the line of the first)."""
        count, first_line = c_size_t(), c_size_t()
        _call("Undecoded", self._handle, byref(count), byref(first_line))
        return count.value, first_line.value

    # Walking

    @property
    def EntN(self):
        return self._int("EntN")

    def EntNo(self, position):
        """The order-list entry at `position`: (kind, index in its kind's records)."""
        entry = _CEntNo()
        _call("EntNo", self._handle, position, byref(entry))
        return Kind(entry.yn), entry.no

    def count(self, kind):
        """The number of records of `kind` (EntLineN, EntCircN, ...)."""
        return self._int("kind_count", kind)

    def record(self, kind, index):
        entity = _CEntity()
        _call("get_record", self._handle, kind, index, byref(entity))
        return self._record_of(entity)

    def entity(self, position):
        """The record behind order-list entry `position`; kind REMOVED, with
        no fields, for a removed entity."""
        entity = _CEntity()
        _call("get_entity", self._handle, position, byref(entity))
        return self._record_of(entity)

    def entities(self):
        """(position, record) for every entity of the order list that is not
        removed."""
        for position in range(self.EntN):
            record = self.entity(position)
            if record.kind != Kind.REMOVED:
                yield position, record

    @staticmethod
    def _record_of(entity):
        kind = Kind(entity.kind)
        if kind == Kind.REMOVED:
            return Record(kind=kind)
        return Record(kind=kind, **vars(_from_c(getattr(entity, _MEMBER_OF_KIND[kind]))))

    def set_record(self, index, record):
        """Replaces record `index` of record.kind with `record`."""
        kind = Kind(record.kind)
        entity = _CEntity(kind=kind)
        if kind != Kind.REMOVED:
            member = _MEMBER_OF_KIND[kind]
            setattr(entity, member, _to_c(record, _RECORDS[member]))
        _call("set_record", self._handle, index, byref(entity))

    def remove(self, position):
        """Removes the entity of order-list entry `position` from the answer."""
        _call("remove_entity", self._handle, position)

    # Appending

    def A_Font(self, fnt):
        _call("A_Font", self._handle, _utf8(fnt))

    def _colours(self):
        col, solid = c_int32(), c_int32()
        _call("aCol", self._handle, byref(col), byref(solid))
        return col.value, solid.value

    @property
    def aCol(self):
        """The packed RGB of the colour last set by A_Col, A_Mjs or A_PCol."""
        return self._colours()[0]

    @property
    def aSCol(self):
        """The solid colour last set by A_SCol or A_SColRGB."""
        return self._colours()[1]

    # Writing the answer

    def WriteAnswer(self, path=None):
        """The whole answer over `path` (None: exchange_file()). Returns what it could not carry back (a Record with
        unwritten, by kind, unwritten_total, undecoded_bytes,
        first_undecoded_line, unencoded_characters and whole); raises Aborted
        or FileError, with that report as .report, when it wrote no answer."""
        report = _CAnswerReport()
        try:
            _call("WriteAnswer", self._handle, _path(exchange_file() if path is None else path),
                  byref(report))
        except Error as error:
            error.report = _report_of(report)
            raise
        return _report_of(report)

    def SendMem(self, line):
        _call("SendMem", self._handle, _utf8(line))

    @property
    def t_Mem(self):
        """The lines of the output buffer, as a list of str."""
        line = c_char_p()
        lines = []
        for i in range(self._int("t_MemN")):
            _call("t_Mem", self._handle, i, byref(line))
            lines.append(line.value.decode("utf-8"))
        return lines

    def SaveTempFile(self, path):
        _call("SaveTempFile", self._handle, _path(path))


def _report_of(report):
    record = _from_c(report)
    record.whole = bool(record.whole)
    return record


def _setter(name):
    def setter(self, *arguments):
        _call(name, self._handle, *arguments)
    setter.__name__ = name
    return setter


def _append(name):
    def append(self, *arguments, at=None):
        """Appends with the working attributes, or with the Attr `at`."""
        arguments = [_utf8(a) if isinstance(a, str) else a for a in arguments]
        _call(name, self._handle, _attr(at), *arguments)
    append.__name__ = name
    return append


for _name in _SETTERS:
    setattr(Store, _name, _setter(_name))
for _name in _APPENDS:
    setattr(Store, _name, _append(_name))


# The program and the system

# The name of the exchange file in the program's folder.
EXCHANGE_FILE_NAME = "JWC_TEMP.TXT"


def program_folder():
    """The folder of the running program's file, with its final separator.
    For a script, the program is the script: the host runs it through a
    launcher beside it, and the interpreter lies elsewhere. For a tool made
    into an executable of its own (sys.frozen), or code without a script,
    it is the running executable."""
    script = getattr(sys.modules.get("__main__"), "__file__", None)
    if script and not getattr(sys, "frozen", False):
        return os.path.join(os.path.dirname(os.path.abspath(script)), "")
    folder = c_char_p()
    _call("program_folder", byref(folder))
    return os.fsdecode(folder.value)


def exchange_file():
    """The exchange file that the host puts beside the program."""
    return program_folder() + EXCHANGE_FILE_NAME


def ansi_code_page():
    value = c_int32()
    _call("ansi_code_page", byref(value))
    return value.value


def set_ansi_code_page(code_page):
    _call("set_ansi_code_page", code_page)


def set_esc_abort(enabled):
    _call("set_esc_abort", 1 if enabled else 0)
