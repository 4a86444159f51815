#!/usr/bin/env python3
"""Every test whose command starts the whole program, or the single-instance
stand-in, carries the label of the tests that claim the program's fixed port,
which scripts/test runs in a network of their own: started on the machine's
loopback, such a launcher would greet, or be greeted by, a launcher a developer
has open. A test named with --reads only reads the program's file.

  own_port_labels_test.py BUILD_FOLDER LABEL PROGRAM... [--reads TEST...]
"""
import argparse
import json
import os
import subprocess
import sys

SELF = 'own_port_labels'


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('folder')
    parser.add_argument('label')
    parser.add_argument('programs', nargs='+')
    parser.add_argument('--reads', nargs='*', default=[])
    options = parser.parse_args()
    folder, label, programs = options.folder, options.label, options.programs
    listed = subprocess.run(['ctest', '--test-dir', folder, '--show-only=json-v1'], stdout=subprocess.PIPE,
                            text=True, check=True)
    names = {os.path.basename(program) for program in programs}
    unlabelled = []
    starting = 0
    for test in json.loads(listed.stdout)['tests']:
        if test['name'] == SELF or test['name'] in options.reads:
            continue
        command = test.get('command', [])
        if not any(os.path.basename(word) in names or any(p in word for p in programs) for word in command):
            continue
        starting += 1
        labels = next((p['value'] for p in test.get('properties', []) if p['name'] == 'LABELS'), [])
        if label not in labels:
            unlabelled.append(test['name'])
    for name in unlabelled:
        print(f'{name} starts the program but lacks the label {label}: '
              f'set_tests_properties({name} PROPERTIES LABELS {label})')
    if not starting:
        print('no test starts the program: the programs named are not the tests\'')
        return 1
    if unlabelled:
        return 1
    print(f'every test that starts the program carries the label {label}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
