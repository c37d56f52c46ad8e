import os
from typing import ClassVar, Iterable, Literal, overload

__version__: str
SCHEMES: tuple[str, ...]
FORMS: tuple[str, ...]

_Form = Literal[
    "hex",
    "bits",
    "tag-uri",
    "pure-uri",
    "raw-uri",
    "element-string",
    "digital-link",
    "ai-json",
    "bare",
    "dl-hex",
    "dl-base64",
]

class RefusalKind:
    UnknownHeader: ClassVar[RefusalKind]
    WrongLength: ClassVar[RefusalKind]
    NotHex: ClassVar[RefusalKind]
    NotBits: ClassVar[RefusalKind]
    OutOfRange: ClassVar[RefusalKind]
    BadCharacter: ClassVar[RefusalKind]
    NoPartitionRow: ClassVar[RefusalKind]
    BadCheckDigit: ClassVar[RefusalKind]
    UnknownForm: ClassVar[RefusalKind]
    Malformed: ClassVar[RefusalKind]
    UnknownScheme: ClassVar[RefusalKind]
    MissingCompanyPrefixLength: ClassVar[RefusalKind]
    DoesNotFit: ClassVar[RefusalKind]
    UnknownAi: ClassVar[RefusalKind]
    NonZeroPadding: ClassVar[RefusalKind]
    NotEncodable: ClassVar[RefusalKind]
    DuplicateEntry: ClassVar[RefusalKind]
    ConflictingEntry: ClassVar[RefusalKind]
    def __init__(self, value: int) -> None: ...
    @property
    def name(self) -> str: ...
    @property
    def value(self) -> int: ...
    def __int__(self) -> int: ...
    def __index__(self) -> int: ...

class Refusal(ValueError):
    kind: RefusalKind
    field: str
    offset: int
    detail: str
    input: "str | Epc | None"

class Epc:
    @property
    def scheme(self) -> str: ...
    @property
    def filter(self) -> int: ...
    @property
    def hex(self) -> str: ...
    @property
    def fields(self) -> dict[str, str]: ...
    def to(self, form: _Form | str, *, dl_stem: str | None = None) -> str: ...
    def ais(self) -> dict[str, str]: ...
    def with_serial_step(self, step: int) -> Epc: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

class GcpTable:
    @staticmethod
    def parse(data: bytes | str) -> GcpTable: ...
    @staticmethod
    def deserialise(data: bytes) -> GcpTable: ...
    @staticmethod
    def import_file(path: str | os.PathLike[str]) -> GcpTable: ...
    @staticmethod
    def load() -> GcpTable | None: ...
    @staticmethod
    def store_path() -> str: ...
    def serialise(self) -> bytes: ...
    def lookup(self, digits: str) -> int | None: ...
    @property
    def date(self) -> str: ...
    def __len__(self) -> int: ...

def read(
    text: str,
    *,
    scheme: str | None = None,
    filter: int | None = None,
    company_prefix_length: int | None = None,
    gcp: GcpTable | None = None,
) -> Epc: ...
def encode(
    text: str,
    scheme: str,
    *,
    filter: int | None = None,
    company_prefix_length: int | None = None,
    gcp: GcpTable | None = None,
    count: int = 1,
) -> list[Epc]: ...
@overload
def convert(
    texts: Iterable[str],
    to: _Form | str,
    *,
    scheme: str | None = None,
    filter: int | None = None,
    company_prefix_length: int | None = None,
    gcp: GcpTable | None = None,
    dl_stem: str | None = None,
    errors: Literal["raise"] = "raise",
) -> list[str]: ...
@overload
def convert(
    texts: Iterable[str],
    to: _Form | str,
    *,
    scheme: str | None = None,
    filter: int | None = None,
    company_prefix_length: int | None = None,
    gcp: GcpTable | None = None,
    dl_stem: str | None = None,
    errors: Literal["none"],
) -> list[str | None]: ...
