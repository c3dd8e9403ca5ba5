#!/usr/bin/env python3
"""Includes by layer for the Tablo tree.

Every #include of a header of kiosk/model/, kiosk/components/ or common/ becomes
"model/x.h", "components/x.h" or "common/x.h", and the three libraries put the folder above
their own on the include path instead of their own folder, so that a bare "x.h" of another
folder no longer compiles. Windows (kiosk/*.h), the watchdog, tests/ and bench/ headers keep
their bare names (the top of the tree, and helpers of one folder).

Idempotent: a second run changes nothing. Files it changes are passed through clang-format
(when it is installed) so that the include order stays as the format check wants it.

    python3 scripts/includes-by-layer.py [TREE]      # TREE defaults to the current folder
    python3 scripts/includes-by-layer.py --check [TREE]   # lists what would change, exit 1 if any

Both forms also name any include that reaches up a layer (a window header from a library, a
component from the model, anything of kiosk/ from common/) and then fail.
"""
import os
import re
import shutil
import subprocess
import sys

LAYERS = {  # folder of the tree -> prefix in an #include
    'kiosk/model': 'model',
    'kiosk/components': 'components',
    'common': 'common',
}

# The libraries' include directories: their own folder before, the folder above after.
CMAKE_EDITS = {
    'common/CMakeLists.txt': (
        'target_include_directories(common PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ',
        'target_include_directories(common PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/.. '),
    'kiosk/model/CMakeLists.txt': (
        'target_include_directories(kiosk_model PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})',
        'target_include_directories(kiosk_model PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)'),
    'kiosk/components/CMakeLists.txt': (
        'target_include_directories(kiosk_components PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})',
        'target_include_directories(kiosk_components PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)'),
}

INCLUDE = re.compile(r'^(\s*#\s*include\s*)"([^"]+)"', re.M)
SOURCE_SUFFIXES = ('.cpp', '.h', '.cc', '.hpp', '.mm', '.h.in', '.cpp.in')


def tree_files(root):
    """The tree's files: git's list where there is one (no build folders), else a walk."""
    try:
        out = subprocess.run(['git', '-C', root, 'ls-files', '-co', '--exclude-standard'],
                             check=True, capture_output=True, text=True).stdout
        return [f for f in out.splitlines() if os.path.isfile(os.path.join(root, f))]
    except (OSError, subprocess.CalledProcessError):
        files = []
        for folder, dirs, names in os.walk(root):
            dirs[:] = [d for d in dirs if not d.startswith(('.', 'build'))]
            files += [os.path.relpath(os.path.join(folder, n), root) for n in names]
        return files


def layered_names(files):
    """Bare header name -> its include by layer; fails on a name two folders share."""
    names = {}
    for f in files:
        folder, name = os.path.split(f)
        if folder in LAYERS and name.endswith('.h'):
            names[name] = LAYERS[folder] + '/' + name
    others = {os.path.basename(f) for f in files
              if f.endswith('.h') and os.path.dirname(f) not in LAYERS}
    clash = sorted(others & names.keys())
    if clash:
        sys.exit('headers of the same name elsewhere, includes would be ambiguous: '
                 + ', '.join(clash))
    return names


def rewrite(text, folder, names):
    def replace(m):
        path = m.group(2)
        # Relative forms of the same header ("../model/x.h", "./x.h") count as bare.
        name = os.path.basename(path)
        if name not in names or path == names[name]:
            return m.group(0)
        resolved = os.path.normpath(os.path.join(folder, path))
        expected = [d for d, p in LAYERS.items() if names[name].startswith(p + '/')][0]
        if path != name and os.path.dirname(resolved) != expected:
            return m.group(0)  # some other file that happens to share the name
        return m.group(1) + '"' + names[name] + '"'
    return INCLUDE.sub(replace, text)


# What each library may include of the tree: a layer sees only the layers below it.
ALLOWED = {
    'common': {'common'},
    'kiosk/model': {'model', 'common'},
    'kiosk/components': {'components', 'model', 'common'},
}


def layer_violations(root, files):
    """Includes that reach up a layer: a window header from a library, a component from the
    model, anything of kiosk/ from common/."""
    windows = {os.path.basename(f) for f in files
               if os.path.dirname(f) == 'kiosk' and f.endswith('.h')}
    found = []
    for f in files:
        folder = os.path.dirname(f)
        if folder not in ALLOWED or not f.endswith(SOURCE_SUFFIXES):
            continue
        with open(os.path.join(root, f), encoding='utf-8', newline='') as fh:
            for m in INCLUDE.finditer(fh.read()):
                path = m.group(2)
                layer = path.split('/')[0] if '/' in path else None
                if (layer in LAYERS.values() and layer not in ALLOWED[folder]) \
                        or (layer is None and path in windows):
                    found.append('%s includes "%s"' % (f, path))
    return found


def main(argv):
    check = '--check' in argv
    args = [a for a in argv if a != '--check']
    root = os.path.abspath(args[0] if args else '.')
    files = tree_files(root)
    names = layered_names(files)
    changed = []
    for f in files:
        if not f.endswith(SOURCE_SUFFIXES):
            continue
        path = os.path.join(root, f)
        with open(path, encoding='utf-8', newline='') as fh:
            text = fh.read()
        new = rewrite(text, os.path.dirname(f), names)
        if new != text:
            changed.append(f)
            if not check:
                with open(path, 'w', encoding='utf-8', newline='') as fh:
                    fh.write(new)
    for f, (old, new) in CMAKE_EDITS.items():
        path = os.path.join(root, f)
        if not os.path.isfile(path):
            sys.exit(f + ' is missing')
        with open(path, encoding='utf-8', newline='') as fh:
            text = fh.read()
        if new in text:
            continue
        if old not in text:
            sys.exit(f + ': its include directories are not as expected; edit them by hand')
        changed.append(f)
        if not check:
            with open(path, 'w', encoding='utf-8', newline='') as fh:
                fh.write(text.replace(old, new))
    formatted = [f for f in changed if f.endswith(('.cpp', '.h'))]
    if formatted and not check and shutil.which('clang-format'):
        subprocess.run(['clang-format', '-i'] + [os.path.join(root, f) for f in formatted],
                       check=True)
    for f in changed:
        print(('would change ' if check else 'changed ') + f)
    violations = layer_violations(root, files)
    for v in violations:
        print('layer: ' + v)
    if violations:
        return 1
    print('%d files %s' % (len(changed), 'to change' if check else 'changed'))
    return 1 if check and changed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
