"""rateseries: a whole verification series in one command. It runs
windrate, profrate and peakrate on every test of a series file, judges each
test and writes one folder with report.html, summary.json, junit.xml and
each test's document and figure."""
