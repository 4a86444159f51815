#!/usr/bin/env python3
"""Checks that a target's sources can share a batch of a unity build.

A unity build compiles several sources of a target as one file, in an order and
grouping that move whenever a source is added, removed or renamed. Sources can
share a batch in any grouping only if no two of them define the same file-local
name, so this check fails, naming both files and the name, when two do:

  * names declared in an anonymous namespace (functions, variables, constants,
    types, enumerators, aliases), which become one namespace in a batch;
  * names at namespace scope that a source keeps to itself all the same: static
    functions and variables, const and constexpr variables, types defined in the
    source, aliases and using-declarations (two that name the same thing alike
    may share a name, which C++ allows);
  * macros that a source defines and does not undefine, which reach the sources
    after it: one is reported with every other source that uses or defines it;
  * names that a source keeps to itself and another source declares for all,
    through a header of the project that it includes or a definition of its own.

It also reports a using-directive at namespace scope (other than of a literals
namespace), which reaches the sources after it in a batch as well, and a class
outside the anonymous namespace derived from a file-local one, which GCC warns
of in a batch, where the source is included rather than compiled. Names in
different named namespaces, members, and names inside functions are left alone.
Sources that the build compiles on their own are not checked.

The list names a target's sources, one a line, in sections:
  [target] <name>     the target, for the messages
  [base] <folder>     what relative paths are relative to
  [defines]           the target's compile definitions, NAME or NAME=VALUE
  [includes]          its include folders (those outside --root are left out)
  [sources]           sources that go into batches
  [alone]             sources compiled on their own, which are not checked
and --windows evaluates the sources' #if lines as the Windows compiler does.

  check_batch_names.py --list <file> [--windows] [--root <folder>] [--stamp <file>]
"""
import argparse
import os
import re
import sys

LEX = re.compile(r'''
  (?P<lcomment>//(?:[^\n\\]|\\.)*)
| (?P<bcomment>/\*.*?\*/)
| (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^()\\\s"]{0,16})\(.*?\)(?P=delim)")
| (?P<str>(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*")
| (?P<chr>(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*')
| (?P<num>\.?[0-9](?:[\w.']|[eEpP][+-])*)
| (?P<id>[A-Za-z_]\w*)
| (?P<nl>\n)
| (?P<ws>(?:[ \t\r\f\v]|\\\r?\n)+)
| (?P<punct>::|\.\.\.|->|&&|\|\||==|!=|<=|>=|<<|>>|[^\s])
''', re.S | re.X)

KEYWORDS = {
    'alignas', 'alignof', 'auto', 'bool', 'char', 'char8_t', 'char16_t', 'char32_t', 'class', 'const',
    'consteval', 'constexpr', 'constinit', 'decltype', 'double', 'enum', 'explicit', 'extern', 'float',
    'friend', 'inline', 'int', 'long', 'mutable', 'namespace', 'noexcept', 'operator', 'register',
    'requires', 'short', 'signed', 'static', 'static_assert', 'struct', 'template', 'thread_local',
    'typedef', 'typename', 'union', 'unsigned', 'using', 'virtual', 'void', 'volatile', 'wchar_t',
}
CLASS_KEYS = {'class', 'struct', 'union', 'enum'}
LINUX_MACROS = {'__linux__': '1', '__unix__': '1', '__GNUC__': '12', '__GLIBC__': '2'}
WINDOWS_MACROS = {'_WIN32': '1', '_WIN64': '1', '__MINGW32__': '1', '__MINGW64__': '1', '__GNUC__': '12'}


class Token:
    __slots__ = ('kind', 'text', 'line')

    def __init__(self, kind, text, line):
        self.kind, self.text, self.line = kind, text, line


class Name:
    """A file-local name: where it is, what it is, and for an alias what it names."""
    __slots__ = ('line', 'what', 'aliased')

    def __init__(self, line, what, aliased=None):
        self.line, self.what, self.aliased = line, what, aliased


def lex(text):
    """The tokens of a source, comments dropped, literals kept as one token each;
    a preprocessor directive becomes one token of kind 'directive' holding its tokens."""
    tokens, line, directive, line_start = [], 1, None, True
    for match in LEX.finditer(text):
        kind, value = match.lastgroup, match.group()
        if kind == 'delim':
            kind = 'raw'
        if kind in ('lcomment', 'bcomment', 'ws'):
            line += value.count('\n')
            continue
        if kind == 'nl':
            line += 1
            line_start = True
            directive = None
            continue
        token = Token('str' if kind in ('raw', 'str', 'chr') else kind, value, line)
        line += value.count('\n')
        if directive is not None:
            directive.text.append(token)
        elif line_start and value == '#':
            directive = Token('directive', [], token.line)
            tokens.append(directive)
        else:
            tokens.append(token)
        line_start = False
    return tokens


def evaluate(condition, macros):
    """The truth of an #if line's tokens, undefined names counting as 0 as the
    preprocessor counts them; a line this can't read counts as true."""
    out, i = [], 0
    while i < len(condition):
        text = condition[i].text
        if text == 'defined':
            i += 1
            if i < len(condition) and condition[i].text == '(':
                i += 1
            name = condition[i].text if i < len(condition) else ''
            out.append('1' if name in macros else '0')
            if i + 1 < len(condition) and condition[i + 1].text == ')':
                i += 1
        elif condition[i].kind == 'id':
            value = macros.get(text, '0')
            out.append(value if re.fullmatch(r'\d+', value or '') else ('1' if value == '' else '0'))
        elif condition[i].kind == 'num':
            out.append(re.sub(r"[uUlL']+$", '', text.replace("'", '')))
        else:
            out.append({'&&': ' and ', '||': ' or ', '!': ' not ', '/': '//'}.get(text, text))
        i += 1
    try:
        return bool(eval(' '.join(out), {'__builtins__': {}}))
    except Exception:
        return True


def active_tokens(tokens, macros, defined_here, includes):
    """The tokens that the preprocessor keeps, given the predefined macros; records
    the macros each directive defines or undefines (name -> line or None) and the
    files it includes with quotes."""
    macros = dict(macros)
    stack = []  # (parent active, some branch taken, this branch active)
    active = True
    out = []
    for token in tokens:
        if token.kind != 'directive':
            if active:
                out.append(token)
            continue
        words = token.text
        if not words:
            continue
        verb, rest = words[0].text, words[1:]
        if verb in ('if', 'ifdef', 'ifndef'):
            if verb == 'if':
                value = evaluate(rest, macros)
            else:
                value = bool(rest) and (rest[0].text in macros) == (verb == 'ifdef')
            stack.append((active, value, active and value))
            active = active and value
        elif verb == 'elif' and stack:
            parent, taken, _ = stack[-1]
            value = not taken and evaluate(rest, macros)
            stack[-1] = (parent, taken or value, parent and value)
            active = parent and value
        elif verb == 'else' and stack:
            parent, taken, _ = stack[-1]
            stack[-1] = (parent, True, parent and not taken)
            active = parent and not taken
        elif verb == 'endif' and stack:
            active = stack.pop()[0]
        elif active and verb == 'define' and rest:
            name = rest[0].text
            value = ''.join(t.text for t in rest[1:]) if len(rest) > 1 and rest[1].text != '(' else ''
            macros[name] = value
            defined_here[name] = token.line
            out.extend(t for t in rest[1:] if t.kind == 'id')
        elif active and verb == 'undef' and rest:
            macros.pop(rest[0].text, None)
            defined_here[rest[0].text] = None
        elif active and verb == 'include' and rest and rest[0].kind == 'str':
            includes.append(rest[0].text.strip('"'))
        elif active and verb not in ('include', 'pragma', 'error', 'warning', 'line'):
            out.extend(t for t in rest if t.kind == 'id')
    return out


def skip_group(tokens, i, open_text, close_text):
    """The index after the group that opens at tokens[i]."""
    depth = 0
    while i < len(tokens):
        text = tokens[i].text
        if text == open_text:
            depth += 1
        elif text == close_text:
            depth -= 1
            if depth == 0:
                return i + 1
        elif open_text == '<' and text == '>>':
            depth -= 2
            if depth <= 0:
                return i + 1
        elif open_text == '<' and text == '(':
            i = skip_group(tokens, i, '(', ')') - 1
        i += 1
    return i


def strip_prefix(decl):
    """The declaration without its leading attributes and template headers."""
    i = 0
    while i < len(decl):
        text = decl[i].text
        if text == '[' and i + 1 < len(decl) and decl[i + 1].text == '[':
            i = skip_group(decl, i, '[', ']')
        elif text == 'template' and i + 1 < len(decl) and decl[i + 1].text == '<':
            i = skip_group(decl, i + 1, '<', '>')
        elif text == 'alignas' and i + 1 < len(decl) and decl[i + 1].text == '(':
            i = skip_group(decl, i + 1, '(', ')')
        else:
            break
    return decl[i:]


def split_top(decl, separator):
    """Splits at separators outside brackets, and outside the angle brackets of a
    template's arguments before any initialiser."""
    parts, current, depth, angles, initialised = [], [], 0, 0, False
    for index, token in enumerate(decl):
        text = token.text
        if text in ('(', '[', '{'):
            depth += 1
        elif text in (')', ']', '}'):
            depth -= 1
        elif depth == 0 and text == '=':
            initialised = True
        elif depth == 0 and not initialised and text == '<' and index > 0 and decl[index - 1].kind == 'id':
            angles += 1
        elif depth == 0 and not initialised and angles and text in ('>', '>>'):
            angles = max(0, angles - len(text))
        if depth == 0 and angles == 0 and text == separator:
            parts.append(current)
            current = []
        else:
            current.append(token)
    parts.append(current)
    return parts


def declarator_name(part):
    """The name a declarator declares and the token after it, or (None, None): the
    identifier before the first '(' '[' '=' '{' ':' at the top, or at the end."""
    angles = 0
    for index, token in enumerate(part):
        text = token.text
        if text == '<' and index > 0 and part[index - 1].kind == 'id':
            angles += 1
            continue
        if angles and text in ('>', '>>'):
            angles = max(0, angles - len(text))
            continue
        if angles:
            continue
        if text in ('(', '[', '=', '{', ':') and (text != ':' or index == 0 or part[index - 1].text != ':'):
            if text == '(' and index + 3 < len(part) and part[index + 1].text in ('*', '&') \
                    and part[index + 2].kind == 'id' and part[index + 3].text == ')':
                return part[index + 2].text, '='  # a pointer to a function or an array: (*name)(...)
            return name_before(part, index), text
    return name_before(part, len(part)), None


def name_before(part, index):
    if index == 0:
        return None
    token = part[index - 1]
    if token.kind != 'id' or token.text in KEYWORDS:
        return None
    if index >= 2 and part[index - 2].text in ('::', '~', 'operator', '.', '->'):
        return None
    if index == 1:
        return None  # a macro's use such as TEST(...), not a declaration with a type
    return token.text


def constructor_initialisers(decl):
    """Whether a declaration has reached a constructor's list of initialisers:
    a ')' at the top followed by ':'."""
    depth = 0
    for index, token in enumerate(decl):
        if token.text == '(':
            depth += 1
        elif token.text == ')':
            depth -= 1
            if depth == 0 and index + 1 < len(decl) and decl[index + 1].text == ':':
                return True
    return False


class Scanner:
    """Reads one source or header: the names it keeps to itself and those it
    declares for all, by namespace; the macros it leaves defined and the names it
    uses; the files it includes; its using-directives at namespace scope and its
    classes derived from file-local ones."""

    def __init__(self, path, text, macros):
        self.path = path
        self.names = {}  # (namespace, name) -> Name
        self.public = {}  # (namespace, name) -> line, for names other sources may see
        self.directives = []  # (line, namespace used)
        self.bases = []  # (line, class, file-local base) of classes that other sources may see
        self.anonymous_types = set()
        self.includes = []
        defined = {}
        self.tokens = active_tokens(lex(text), macros, defined, self.includes)
        self.leaked = {name: line for name, line in defined.items() if line is not None}
        self.defines = set(defined)
        self.identifiers = {t.text for t in self.tokens if t.kind == 'id'}
        self.scan()

    def add(self, scope, name, line, what, aliased=None):
        key = ('::'.join(scope), name)
        if key not in self.names:
            self.names[key] = Name(line, what, aliased)

    def add_public(self, scope, name, line):
        self.public.setdefault(('::'.join(scope), name), line)

    def scan(self):
        stack = []  # ('ns', name) | ('anon', None) | ('extern', None)
        decl = []
        tokens = self.tokens
        i = 0
        while i < len(tokens):
            text = tokens[i].text
            if text == ';':
                self.declaration(decl, stack)
                decl = []
                i += 1
            elif text == '}':
                if stack:
                    stack.pop()
                decl = []
                i += 1
            elif text == '{' and (sum(t.text == '(' for t in decl) > sum(t.text == ')' for t in decl) or (
                    decl and decl[-1].kind == 'id' and constructor_initialisers(decl))):
                # Braces inside parentheses (a default argument), or a member's
                # initialiser in a constructor's list: the body comes later.
                i = skip_group(tokens, i, '{', '}')
                decl.append(Token('punct', '{}', tokens[i - 1].line))
            elif text == '{':
                opened = self.opening(decl, stack, i)
                if opened is None:
                    decl = []
                    i += 1
                else:
                    # After the body of a class or of an initialiser the declaration
                    # goes on to its ';', naming nothing more that is checked; after
                    # a function's body the next declaration starts.
                    i, goes_on = opened
                    decl = [Token('punct', '}', tokens[i - 1].line)] if goes_on else []
            else:
                decl.append(tokens[i])
                i += 1

    def context(self, stack):
        scope = [name for kind, name in stack if kind == 'ns']
        in_anon = any(kind == 'anon' for kind, _ in stack)
        return scope, in_anon

    def opening(self, decl, stack, i):
        """Handles the '{' at tokens[i] at namespace scope: None after opening a
        namespace, else the index after the body it skips and whether the
        declaration goes on after that body."""
        tokens = self.tokens
        end = skip_group(tokens, i, '{', '}')
        if decl and decl[0].text == '}':
            return end, True
        head = strip_prefix(decl)
        words = [t.text for t in head]
        if words[:1] == ['namespace'] or words[:2] == ['inline', 'namespace']:
            names = [t.text for t in head if t.kind == 'id' and t.text not in ('namespace', 'inline')]
            # A namespace a::b opens two levels that its '}' closes together.
            stack.append(('ns', '::'.join(names)) if names else ('anon', None))
            return None
        if words[:1] == ['extern'] and len(head) == 2 and head[1].kind == 'str':
            stack.append(('extern', None))
            return None
        scope, in_anon = self.context(stack)
        specifiers = set(words)
        class_at = next((k for k, t in enumerate(head) if t.text in CLASS_KEYS), None)
        before_class = set(words[:class_at]) if class_at is not None else set()
        if class_at is not None and before_class <= {'typedef', 'static', 'const', 'constexpr', 'inline'} \
                and '(' not in words[:class_at]:
            self.class_definition(head, class_at, scope, in_anon, tokens[i + 1:end - 1])
            return end, True
        first, after = declarator_name(split_top(head, ',')[0])
        if after == '(' or (first is None and '(' in words and '=' not in words):
            # A function's body, or a macro's use with a body such as TEST(...).
            if first is not None and (in_anon or 'static' in specifiers):
                self.add(scope, first, head[0].line, 'function')
            elif first is not None:
                self.add_public(scope, first, head[0].line)
            return end, False
        if first is not None and (in_anon or 'static' in specifiers or (
                ('const' in specifiers or 'constexpr' in specifiers) and 'extern' not in specifiers)):
            self.add(scope, first, head[0].line, 'variable')
        return end, True

    def class_definition(self, head, class_at, scope, in_anon, body):
        rest = strip_prefix(head[class_at + 1:])
        scoped = bool(rest) and rest[0].text in ('class', 'struct')
        if scoped:
            rest = strip_prefix(rest[1:])
        named = bool(rest) and rest[0].kind == 'id' and rest[0].text not in KEYWORDS
        if named and len(rest) > 1 and rest[1].text in ('<', '::'):
            return  # a specialisation, or a class of another scope
        if named:
            self.add(scope, rest[0].text, rest[0].line, 'type')
            if in_anon:
                self.anonymous_types.add(rest[0].text)
        if named and not in_anon and ':' in [t.text for t in rest]:
            # In a batch the source is no longer the file compiled, and GCC warns
            # of a class outside the anonymous namespace with a base inside it.
            bases = [t for t in rest[1:] if t.kind == 'id' and t.text in self.anonymous_types]
            if bases:
                self.bases.append((rest[0].line, rest[0].text, bases[0].text))
        if head[class_at].text == 'enum' and not scoped:
            for k, token in enumerate(body):
                if token.kind == 'id' and (k == 0 or body[k - 1].text == ','):
                    self.add(scope, token.text, token.line, 'enumerator')

    def declaration(self, decl, stack):
        if not stack and not decl:
            return
        if decl and decl[0].text == '}':
            return
        head = strip_prefix(decl)
        if not head:
            return
        scope, in_anon = self.context(stack)
        words = [t.text for t in head]
        if words[0] == 'using':
            if len(words) > 1 and words[1] == 'namespace':
                used = ''.join(words[2:])
                if not used.endswith('literals'):
                    self.directives.append((head[0].line, used))
                return
            if len(words) > 2 and head[1].kind == 'id' and words[2] == '=':
                self.add(scope, words[1], head[1].line, 'alias', ' '.join(words[3:]))
            elif head[-1].kind == 'id' and len(words) > 2 and words[-2] == '::':
                # A using-declaration: the name stays for the sources after this one.
                self.add(scope, words[-1], head[-1].line, 'using', ' '.join(words[1:]))
            return
        if words[0] in ('extern', 'static_assert', 'friend', 'namespace'):
            return
        if words[0] == 'typedef':
            named = [k for k, t in enumerate(head) if t.kind == 'id' and t.text not in KEYWORDS]
            if named:
                k = named[-1]
                self.add(scope, words[k], head[k].line, 'alias', ' '.join(words[1:k] + words[k + 1:]))
            return
        if words[0] in CLASS_KEYS:
            return  # a declaration of a class without its body
        specifiers = set(words)
        local = in_anon or 'static' in specifiers
        constant = ('const' in specifiers or 'constexpr' in specifiers) and 'inline' not in specifiers
        for index, part in enumerate(split_top(head, ',')):
            name, after = declarator_name(part if index == 0 else [head[0]] + part)
            if name is None:
                continue
            what = 'function' if after == '(' else 'variable'
            if local or (constant and what == 'variable'):
                self.add(scope, name, part[0].line if part else head[0].line, what)
            else:
                self.add_public(scope, name, part[0].line if part else head[0].line)


def read_list(path):
    sections = {'target': [], 'base': [], 'defines': [], 'includes': [], 'sources': [], 'alone': []}
    current = None
    with open(path, encoding='utf-8') as listing:
        for line in listing.read().splitlines():
            line = line.strip()
            match = re.fullmatch(r'\[(\w+)\]\s*(.*)', line)
            if match:
                current = sections[match.group(1)]
                if match.group(2):
                    current.append(match.group(2))
            elif line and current is not None:
                current.extend(part for part in line.split(';') if part)
    return sections


def shown(path, root):
    try:
        relative = os.path.relpath(path, root)
    except ValueError:
        return path
    return path if relative.startswith('..') else relative.replace(os.sep, '/')


def resolve(include, including, roots):
    """The file a quoted include names: beside the including file, else in one of
    the include folders; None for a file outside them (a library's)."""
    for folder in [os.path.dirname(including)] + roots:
        path = os.path.normpath(os.path.join(folder, include))
        if os.path.isfile(path):
            return path
    return None


class Sources:
    """The scanned sources and headers of one check, each read once."""

    def __init__(self, macros, roots):
        self.macros, self.roots, self.scanned, self.closures = macros, roots, {}, {}

    def scan(self, path):
        if path not in self.scanned:
            with open(path, encoding='utf-8', errors='replace') as source:
                self.scanned[path] = Scanner(path, source.read(), self.macros)
        return self.scanned[path]

    def headers(self, path):
        """The project's headers that a source includes, directly or through others."""
        if path not in self.closures:
            seen, todo = set(), [path]
            while todo:
                current = todo.pop()
                for include in self.scan(current).includes:
                    header = resolve(include, current, self.roots)
                    if header and header not in seen and header != path:
                        seen.add(header)
                        todo.append(header)
            self.closures[path] = seen
        return self.closures[path]


def qualified(key):
    scope, name = key
    return f'{scope}::{name}' if scope else name


def check(sources, target, macros, root, roots):
    """The faults of a target's batched sources, one sentence each."""
    found = Sources(macros, roots)
    missing = [path for path in sources if not os.path.isfile(path)]
    if missing:
        return [f'{shown(path, root)} is among the sources of {target} but no longer exists: configure the build '
                f'again' for path in missing]
    scanners = [found.scan(path) for path in sources]
    faults = []

    # Two sources that define the same file-local name.
    owners = {}
    for scanner in scanners:
        for key, name in scanner.names.items():
            owners.setdefault(key, []).append((scanner, name))
    for key, defined in owners.items():
        if len(defined) < 2:
            continue
        if all(entry.what in ('alias', 'using') and entry.aliased == defined[0][1].aliased for _, entry in defined):
            continue  # the same alias or using-declaration again, which C++ allows
        (first, a), rest = defined[0], defined[1:]
        for other, b in rest:
            faults.append(f'{shown(first.path, root)}:{a.line} and {shown(other.path, root)}:{b.line} '
                          f'both define the file-local name {qualified(key)}')

    # A file-local name that a header of another source declares, or that another
    # source defines for all: a batch that holds both sees the two at once.
    declared = {}  # key -> (file, line, includer)
    for scanner in scanners:
        for header in sorted(found.headers(scanner.path)):
            seen = found.scan(header)
            for key, line in list(seen.public.items()) + [(k, n.line) for k, n in seen.names.items()]:
                declared.setdefault(key, (header, line, scanner.path))
        for key, line in scanner.public.items():
            declared.setdefault(key, (scanner.path, line, None))
    for scanner in scanners:
        own = found.headers(scanner.path)
        own_keys = set()
        for header in own:
            own_keys.update(found.scan(header).public)
            own_keys.update(found.scan(header).names)
        for key, name in scanner.names.items():
            if key not in declared or key in own_keys or key in scanner.public:
                continue
            where, line, includer = declared[key]
            if where == scanner.path:
                continue
            through = f' (included by {shown(includer, root)})' if includer else ''
            faults.append(f'{shown(scanner.path, root)}:{name.line} defines the file-local name {qualified(key)}, '
                          f'which {shown(where, root)}:{line}{through} declares for all')

    # Macros and using-directives that reach the sources after their own.
    for scanner in scanners:
        for macro, line in sorted(scanner.leaked.items()):
            for other in scanners:
                if other is not scanner and (macro in other.identifiers or macro in other.defines):
                    faults.append(f'{shown(scanner.path, root)}:{line} defines the macro {macro} and leaves it '
                                  f'defined, and {shown(other.path, root)} uses that name')
        for line, name, base in scanner.bases:
            faults.append(f'{shown(scanner.path, root)}:{line} derives {name}, a class outside the anonymous '
                          f'namespace, from the file-local {base}, which GCC refuses once the source is one of a '
                          f'batch (-Wsubobject-linkage)')
        for line, used in scanner.directives:
            faults.append(f'{shown(scanner.path, root)}:{line} has `using namespace {used};` at namespace '
                          f'scope, which reaches the sources after it in a batch')
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--list', required=True)
    parser.add_argument('--windows', action='store_true')
    parser.add_argument('--root', default=None, help='folder the messages name files from')
    parser.add_argument('--stamp', default=None, help='file to touch when the check passes')
    args = parser.parse_args()
    sections = read_list(args.list)
    target = sections['target'][0] if sections['target'] else os.path.basename(args.list)
    base = sections['base'][0] if sections['base'] else os.path.dirname(os.path.abspath(args.list))
    macros = dict(WINDOWS_MACROS if args.windows else LINUX_MACROS)
    for definition in sections['defines']:
        name, _, value = definition.partition('=')
        macros[name] = value
    sources = []
    for path in sections['sources']:
        path = os.path.normpath(os.path.join(base, path))
        if path.endswith(('.cpp', '.cc', '.cxx')) and path not in sources:
            sources.append(path)
    root = os.path.abspath(args.root or os.getcwd())
    # The project's own include folders: the libraries' headers are not checked.
    roots = [os.path.normpath(os.path.join(base, folder)) for folder in sections['includes']]
    roots = [folder for folder in roots if not os.path.relpath(folder, root).startswith('..')]
    faults = check(sources, target, macros, root, roots)
    if faults:
        for fault in faults:
            print(f'batch names: {fault}.', file=sys.stderr)
        print(f'batch names: {len(faults)} fault(s) in the sources of {target}: a unity build may put any two '
              f'of its sources in one batch, so rename one of each pair (or undefine the macro, or move the '
              f'using-directive into the functions that need it).', file=sys.stderr)
        return 1
    if args.stamp:
        with open(args.stamp, 'w', encoding='utf-8') as stamp:
            stamp.write(f'{len(sources)} sources of {target} checked\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
