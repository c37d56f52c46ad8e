"""The package as a newcomer meets it: its stubs name what the module has, every public name
has a docstring that help() shows, and the version is the library's."""

import ast
import inspect
import os
import pydoc

import orvanel


def stub():
    with open(os.path.join(os.path.dirname(orvanel.__file__), "__init__.pyi")) as f:
        return ast.parse(f.read())


def public(names):
    return {n for n in names if not n.startswith("_") or n == "__version__"}


def test_the_stubs_name_what_the_module_has():
    tree = stub()
    top = set()
    members = {}
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            top.add(node.name)
        if isinstance(node, ast.AnnAssign):
            top.add(node.target.id)
        if isinstance(node, ast.ClassDef):
            members[node.name] = {
                n.name if isinstance(n, ast.FunctionDef) else n.target.id
                for n in node.body if isinstance(n, (ast.FunctionDef, ast.AnnAssign))}
    assert public(top) == set(orvanel.__all__)
    for name, declared in members.items():
        cls = getattr(orvanel, name)
        assert all(hasattr(cls, m) or name == "Refusal" for m in declared), name
        had = public(vars(cls)) - {"__module__", "__doc__", "__dict__", "__weakref__"}
        if name == "Epc":
            assert public(declared) == {n for n in had if not n.startswith("__")}
    assert os.path.exists(os.path.join(os.path.dirname(orvanel.__file__), "py.typed"))


def test_everything_public_has_a_docstring():
    for name in orvanel.__all__:
        thing = getattr(orvanel, name)
        if callable(thing):
            assert len(inspect.getdoc(thing) or "") > 40, name
    for cls in (orvanel.Epc, orvanel.GcpTable):
        for name, member in vars(cls).items():
            if not name.startswith("_"):
                assert inspect.getdoc(member), f"{cls.__name__}.{name}"
    for name in ("import_file", "load", "store_path"):
        assert inspect.getdoc(getattr(orvanel.GcpTable, name)), name
    text = pydoc.render_doc(orvanel.read, renderer=pydoc.plaintext)
    assert "company_prefix_length" in text and "orvanel.Refusal" in text


def test_the_version_is_the_librarys():
    assert orvanel.__version__ == os.environ["VERSION"]
    assert orvanel.FORMS[:3] == ("hex", "bits", "tag-uri") and "SGTIN+" in orvanel.SCHEMES
