"""A model's history: every archived run of a series in one folder (its
records under runs/, never changed or removed), the index rebuilt from
them, and the page and history.json that show every judged figure across
the runs. This wing reads what the rest of rateseries writes and imports
from it; the rest knows it only through the command line."""
