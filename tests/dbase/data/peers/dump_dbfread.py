#!/usr/bin/python3
"""Prints a dBASE table as python3-dbfread reads it, in the form the interoperability tests
compare: a header line, then one line per row that is not deleted, fields joined by '|'.
  C  text without trailing blanks        N, F  '%.4f', or <null>
  L  T, F or <null>                      D     YYYY-MM-DD, or <null>
  M  the memo, escaped, or <null>
Text is decoded from Windows-1252 and printed as UTF-8; backslash, '|', CR and LF are escaped.
  dump_dbfread.py TABLE.DBF"""
import sys

import dbfread


def escape(text):
    return (text.replace('\\', '\\\\').replace('|', '\\|')
            .replace('\r', '\\r').replace('\n', '\\n'))


def show(field, value):
    if field.type == 'C':
        return escape(value or '')
    if value is None:
        return '<null>'
    if field.type in 'NF':
        return '%.4f' % value
    if field.type == 'L':
        return 'T' if value else 'F'
    if field.type == 'D':
        return value.isoformat()
    if field.type == 'M':
        # This reader takes the dBASE IV block length as the text's length, so the 8 bytes
        # after the text come along: drop padding and end-of-memo marks.
        return escape(value.rstrip('\x00\x1a'))
    return repr(value)


def main():
    table = dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict')
    out = sys.stdout.buffer
    layout = ','.join('%s:%s:%d:%d' % (f.name, f.type, f.length, f.decimal_count)
                      for f in table.fields)
    out.write(('version=0x%02X fields=%s\n' % (table.header.dbversion, layout)).encode())
    for record in table:
        line = '|'.join(show(f, record[f.name]) for f in table.fields)
        out.write((line + '\n').encode('utf-8'))


if __name__ == '__main__':
    main()
