#!/usr/bin/perl
# Changes a table the way another program on the store's network would, with DBD::XBase:
# rewrites row 0's memo with a text longer than its block (so it moves to a new block) and
# its QTY, deletes row 1, and appends a row. The table needs the fields NAME, QTY, PRICE,
# RATE, ACTIVE, SINCE and NOTES (the layout of make_xbase_fixtures.pl).
#   perl xbase_edit.pl TABLE.DBF
use strict;
use warnings;
use XBase;

my $table = XBase->new(name => $ARGV[0]) or die XBase->errstr;
my $memo = join '', map { sprintf "Modifi\xe9 par un autre programme, ligne %02d\r\n", $_ } 1 .. 30;
$table->update_record_hash(0, QTY => 43, NOTES => $memo) or die $table->errstr;
$table->delete_record(1) or die $table->errstr;
$table->set_record($table->last_record + 1,
    "Ajout\xe9 \x80 5", 5, 2.25, 0.5, 0, 20240131, "memo ajout\xe9") or die $table->errstr;
$table->close or die $table->errstr;
