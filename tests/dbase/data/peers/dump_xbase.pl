#!/usr/bin/perl
# Prints a dBASE table as DBD::XBase reads it, in the same form as dump_dbfread.py: a header
# line, then one line per row that is not deleted, fields joined by '|' (see there).
#   perl dump_xbase.pl TABLE.DBF
use strict;
use warnings;
use Encode qw(decode encode);
use XBase;

my $table = XBase->new(name => $ARGV[0]) or die XBase->errstr;
binmode STDOUT;

sub escape {
    my $text = decode('cp1252', shift, Encode::FB_CROAK);
    $text =~ s/\\/\\\\/g;
    $text =~ s/\|/\\|/g;
    $text =~ s/\r/\\r/g;
    $text =~ s/\n/\\n/g;
    return encode('UTF-8', $text);
}

sub show {
    my ($type, $value) = @_;
    return escape($value // '') if $type eq 'C';
    return '<null>' unless defined $value;
    return sprintf('%.4f', $value) if $type eq 'N' or $type eq 'F';
    return $value ? 'T' : 'F' if $type eq 'L';
    return sprintf('%04d-%02d-%02d', int($value / 10000), int($value / 100) % 100, $value % 100)
        if $type eq 'D';
    return escape($value) if $type eq 'M';
    return $value;
}

my @names = $table->field_names;
my @types = $table->field_types;
my @lengths = $table->field_lengths;
my @decimals = $table->field_decimals;
printf "version=0x%02X fields=%s\n", $table->version,
    join(',', map { "$names[$_]:$types[$_]:$lengths[$_]:$decimals[$_]" } 0 .. $#names);
for my $i (0 .. $table->last_record) {
    my ($deleted, @values) = $table->get_record($i);
    die $table->errstr unless defined $deleted;
    next if $deleted;
    print join('|', map { show($types[$_], $values[$_]) } 0 .. $#values), "\n";
}
$table->close;
