"""Writing what a run found: report.html with its figures and templates,
summary.json, summary.csv and junit.xml. It may use judging and running;
neither of them uses it."""
