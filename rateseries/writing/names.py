"""The figures' names as the report gives them to a reviewer: each key of
summary.json with its German name, and the short form of the overview.
The keys themselves stay as they are in every JSON output and in junit.xml."""

# key -> (German name, short form)
FIGURES = {
    # windrate: each component's hit rate
    "u": ("Trefferquote u", "u"),
    "v": ("Trefferquote v", "v"),
    "w": ("Trefferquote w", "w"),
    # profrate
    "count": ("Paare", "n"),
    "mean_observed": ("Mittelwert gemessen", "ō"),
    "mean_predicted": ("Mittelwert berechnet", "p̄"),
    "fb": ("relative Abweichung der Mittelwerte", "FB"),
    "nmse": ("normierter mittlerer quadratischer Fehler", "NMSE"),
    "nad": ("normierte mittlere absolute Abweichung", "NAD"),
    "fac2": ("Anteil innerhalb Faktor 2", "FAC2"),
    "mg": ("geometrische mittlere Abweichung", "MG"),
    "vg": ("geometrische Varianz", "VG"),
    "geometric_pairs": ("Paare für MG und VG", "n geom."),
    "r": ("Korrelationskoeffizient", "r"),
    "hit_rate": ("Trefferquote", "Trefferquote"),
    # peakrate: Cm/Cm0 of each case
    "ohne": ("Cm/Cm0 ohne Gebäude", "ohne"),
    "lee": ("Cm/Cm0 im Lee", "lee"),
    "luv": ("Cm/Cm0 im Luv", "luv"),
}


def labelled(key):
    """The figure's German name with its key beside it: "Trefferquote (hit_rate)"."""
    named = FIGURES.get(key)
    return "%s (%s)" % (named[0], key) if named else key


def short(key):
    """The figure's short form, as the overview's cells name it."""
    named = FIGURES.get(key)
    return named[1] if named else key
