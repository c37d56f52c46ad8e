"""GS1 Electronic Product Codes (the EPCs of RFID tags) of every scheme, in every form.

Every scheme of GS1's Tag Data Translation: SGTIN-96 ... USDOD-96, CPI-var,
ADI-var and the '+' schemes of TDS 2.x. Every form: hex, bits, tag, pure identity
and raw URIs, GS1 element strings, Digital Links, AI JSON and bare identifiers.

    >>> import orvanel
    >>> epc = orvanel.read("3074257BF7194E4000001A85")
    >>> epc.scheme, epc.fields["serial"]
    ('SGTIN-96', '6789')
    >>> epc.to("digital-link")
    'https://id.gs1.org/01/80614141123458/21/6789'
    >>> orvanel.convert(["3074257BF7194E4000001A85"], "tag-uri")
    ['urn:epc:tag:sgtin-96:3.0614141.812345.6789']

read() makes one Epc from a text of any form; encode() makes a scheme's EPCs,
a batch of serials at once; convert() turns many texts into a form on every
core, without the GIL. A text that is no EPC raises orvanel.Refusal, a
ValueError that says why in the epc command's words and gives the why as data
(kind, field, offset). GcpTable holds GS1's company prefix lengths, which a
GTIN needs to become a numbered scheme's EPC.

The same C++ library (liborvanel) is behind the epc command: what it reads and
writes, this module reads and writes alike.
"""

from ._orvanel import (
    FORMS,
    SCHEMES,
    Epc,
    GcpTable,
    Refusal,
    RefusalKind,
    __version__,
    convert,
    encode,
    read,
)

__all__ = [
    "FORMS",
    "SCHEMES",
    "Epc",
    "GcpTable",
    "Refusal",
    "RefusalKind",
    "__version__",
    "convert",
    "encode",
    "read",
]
