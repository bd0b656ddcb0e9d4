#!/usr/bin/env python3
"""Transcribe the satellite theories' data (CSV files) into ephemeris/generated/satellite_tables.{h,cpp}.

Usage: generate_satellite_tables.py DATA_FOLDER [OUTPUT_FOLDER]

DATA_FOLDER (ephemeris/tools/data in the repository) holds the CSV files of the three theories:
  Jupiter  jupiter_e5_angles.csv, jupiter_e5_satellites.csv, jupiter_e5_terms.csv
           (abridged Lieske theory of the Explanatory Supplement, sec. 9.8.1);
  Saturn   saturn_constants.csv, saturn_linear.csv, saturn_inner_elements.csv, saturn_terms.csv
           (Explanatory Supplement, sec. 9.9);
  Uranus   uranus_gust86_constants.csv, uranus_gust86_satellites.csv, uranus_gust86_series.csv
           (GUST86, Laskar and Jacobson 1987).
Lines starting with '#' are comments; the first other line is the column header. OUTPUT_FOLDER
defaults to generated/ next to this script's folder. Numbers are copied as written, so the C++
literals carry the exact decimals of the data; unit factors are left to the compiler as
extended-precision constant expressions.
"""

import csv
import os
import re
import sys

# --- Jupiter -------------------------------------------------------------------------------------
JUPITER_ANGLES = ["l1", "l2", "l3", "l4", "pi1", "pi2", "pi3", "pi4", "om1", "om2", "om3", "om4",
                  "psi", "G", "Gs", "PI", "phil", "PHI2"]
JUPITER_SERIES = [("xi", "cos"), ("nu", "sin"), ("zeta", "sin")]
JUPITER_TERM_COUNTS = {1: (1, 8, 2), 2: (3, 15, 3), 3: (4, 17, 4), 4: (6, 22, 4)}

# --- Saturn --------------------------------------------------------------------------------------
SATURN_TIME_ARGS = ["d1", "y1", "d2", "y2", "d0", "T0", "tb", "d3", "c3", "d4", "y4", "Tin"]
SATURN_THEORIES = ["mimas", "enceladus", "tethys", "dione", "rhea", "titan", "hyperion", "iapetus",
                   "phoebe"]
SATURN_TARGETS = ["L", "lam", "peri", "node", "inc", "e", "a", "a_rel", "peri_e", "node_sin_i"]
# Angles that the theory derives from others; the code computes them into these slots.
SATURN_DERIVED = {"titan": ["Ls", "psi", "g"], "iapetus": ["l", "ls", "lt", "g", "g1", "gs", "gt"]}
# Unit of each term's coefficient -> factor that brings it to the target's unit.
SATURN_UNITS = {"deg": None, "arcmin": " / 60.0L", "rad": " * SaturnKappa", "1": None, "AU": None}
SATURN_MAX_ARGS = 5
SATURN_TERM_COUNT = 78
SATURN_INNER = list(range(156, 163))

# --- Uranus --------------------------------------------------------------------------------------
URANUS_SERIES = ["N", "L", "Z", "ZETA"]
URANUS_ARGS = ["an1", "an2", "an3", "an4", "an5", "ae1", "ae2", "ae3", "ae4", "ae5",
               "ai1", "ai2", "ai3", "ai4", "ai5"]
URANUS_TERM_COUNT = 196
URANUS_MAX_ARGS = 3


def fail(message):
    sys.exit("generate_satellite_tables: " + message)


def read_csv(folder, name):
    path = os.path.join(folder, name)
    try:
        with open(path, newline="", encoding="utf-8") as f:
            lines = [line for line in f if line.strip() and not line.startswith("#")]
    except OSError as e:
        fail(str(e))
    return list(csv.DictReader(lines))


def literal(text):
    """An extended-precision C++ literal for a decimal exactly as written in the data."""
    text = text.strip()
    if not re.fullmatch(r"[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?", text):
        fail("not a number: %r" % text)
    if text.startswith("+"):
        text = text[1:]
    mantissa = re.split(r"[eE]", text)[0]
    if "." not in mantissa:
        text = mantissa + ".0" + text[len(mantissa):]
    return text + "L"


def integer(text):
    try:
        return int(text)
    except ValueError:
        fail("not an integer: %r" % text)


def sparse_args(multipliers, max_args, what):
    """[(multiplier, index)] of the non-zero multipliers."""
    args = [(m, i) for i, m in enumerate(multipliers) if m != 0]
    if not args or len(args) > max_args:
        fail("%s: %d non-zero multipliers" % (what, len(args)))
    return args


def args_initializer(args, max_args):
    cells = ["{%d, %d}" % a for a in args] + ["{0, 0}"] * (max_args - len(args))
    return "{%s}" % ", ".join(cells)


def identifier(key):
    return re.sub(r"[^A-Za-z0-9]", "_", key)


# --- Jupiter -------------------------------------------------------------------------------------
def jupiter(folder, h, c):
    angles = read_csv(folder, "jupiter_e5_angles.csv")
    if [a["name"] for a in angles] != JUPITER_ANGLES:
        fail("jupiter_e5_angles.csv: unexpected angle names or order")
    sats = read_csv(folder, "jupiter_e5_satellites.csv")
    if [integer(s["number"]) for s in sats] != [140, 141, 142, 143]:
        fail("jupiter_e5_satellites.csv: expected numbers 140..143")
    terms = read_csv(folder, "jupiter_e5_terms.csv")

    h.append("// Abridged Lieske theory of the Galilean satellites (Explanatory Supplement sec. 9.8.1).")
    h.append("// Angles: value in degrees + rate in degrees per day times t = JD - 2443000.5.")
    h.append("enum JupiterAngle : uint8_t {")
    h.append("    " + ", ".join("ja_" + a for a in JUPITER_ANGLES) + ",")
    h.append("    JupiterAngleCount")
    h.append("};")
    h.append("extern const TLinearAngle JupiterAngles[JupiterAngleCount];")
    h.append("// Constant semi-major axes of Io .. Callisto, AU.")
    h.append("extern const Extended JupiterSemiMajorAxis[4];")
    h.append("// One periodic term: Coef (units of 1e-7) times sin or cos of sum(Multiplier * angle).")
    h.append("struct TJupiterTerm {")
    h.append("    Extended Coef;")
    h.append("    uint8_t Count;")
    h.append("    TTermArg Args[4];")
    h.append("};")
    h.append("// Per satellite: xi (radius, cos), nu (longitude in radians, sin), zeta (latitude, sin).")
    h.append("struct TJupiterSeries {")
    h.append("    TTermRange Xi, Nu, Zeta;")
    h.append("};")
    h.append("extern const TJupiterTerm JupiterTerms[];")
    h.append("extern const TJupiterSeries JupiterSeries[4];")
    h.append("")

    c.append("const TLinearAngle JupiterAngles[JupiterAngleCount] = {")
    for a in angles:
        c.append("    {%s, %s}, // %s" % (literal(a["value_deg"]), literal(a["rate_deg_per_day"]), a["name"]))
    c.append("};")
    c.append("")
    c.append("const Extended JupiterSemiMajorAxis[4] = {%s};" % ", ".join(literal(s["a_AU"]) for s in sats))
    c.append("")

    c.append("const TJupiterTerm JupiterTerms[] = {")
    ranges = {}
    index = 0
    for sat in (1, 2, 3, 4):
        for series, func in JUPITER_SERIES:
            rows = [t for t in terms if integer(t["sat"]) == sat and t["series"] == series]
            for t in rows:
                if t["func"] != func:
                    fail("jupiter_e5_terms.csv: %s term of satellite %d uses %s" % (series, sat, t["func"]))
            ranges[(sat, series)] = (index, len(rows))
            c.append("    // satellite %d, %s" % (sat, series))
            for t in rows:
                mult = [integer(t[a]) for a in JUPITER_ANGLES]
                args = sparse_args(mult, 4, "jupiter term %r" % t)
                c.append("    {%s, %d, %s}," % (literal(t["coef_1e7"]), len(args), args_initializer(args, 4)))
                index += 1
    c.append("};")
    if index != len(terms):
        fail("jupiter_e5_terms.csv: rows with an unknown satellite or series")
    for sat, counts in JUPITER_TERM_COUNTS.items():
        if tuple(ranges[(sat, s)][1] for s, _ in JUPITER_SERIES) != counts:
            fail("jupiter_e5_terms.csv: term counts of satellite %d differ from the theory" % sat)
    c.append("")
    c.append("const TJupiterSeries JupiterSeries[4] = {")
    for sat in (1, 2, 3, 4):
        c.append("    {%s}," % ", ".join("{%d, %d}" % ranges[(sat, s)] for s, _ in JUPITER_SERIES))
    c.append("};")
    c.append("")


# --- Saturn --------------------------------------------------------------------------------------
def saturn(folder, h, c):
    consts = read_csv(folder, "saturn_constants.csv")
    linear = read_csv(folder, "saturn_linear.csv")
    inner = read_csv(folder, "saturn_inner_elements.csv")
    terms = read_csv(folder, "saturn_terms.csv")

    keys = [k["key"] for k in consts]
    for needed in ("ie", "oe", "kappa"):
        if needed not in keys:
            fail("saturn_constants.csv: no %s" % needed)
    h.append("// Satellites of Saturn (Explanatory Supplement sec. 9.9). Angles in degrees.")
    h.append("// Scalar constants; ie and oe place Saturn's equator on the B1950 ecliptic.")
    h.append("struct TSaturnConstants {")
    for k in consts:
        h.append("    Extended %s; // %s, %s" % (identifier(k["key"]), k["unit"], k["meaning"]))
    h.append("};")
    h.append("extern const TSaturnConstants SaturnConstants;")
    kappa = [k for k in consts if k["key"] == "kappa"][0]
    h.append("// The Supplement's radian-to-degree factor, as printed.")
    h.append("constexpr Extended SaturnKappa = %s;" % literal(kappa["value"]))
    h.append("")

    time_args = {name: i for i, name in enumerate(SATURN_TIME_ARGS)}
    h.append("// Time arguments of the linear angles (see SaturnLinear).")
    h.append("enum SaturnTimeArg : uint8_t {")
    h.append("    " + ", ".join("st_" + a for a in SATURN_TIME_ARGS) + ",")
    h.append("    SaturnTimeArgCount")
    h.append("};")
    h.append("// value0 + rate x + c2 x^2 + c3 x^3, x the time argument Arg.")
    h.append("struct TSaturnLinear {")
    h.append("    Extended Value, Rate, C2, C3;")
    h.append("    uint8_t Arg;")
    h.append("};")

    names = [identifier(l["key"]) for l in linear]
    derived = []
    for theory, slots in SATURN_DERIVED.items():
        derived += ["%s_%s" % (theory, s) for s in slots]
    slot_names = names + derived
    if len(set(slot_names)) != len(slot_names):
        fail("saturn_linear.csv: duplicate angle names")
    h.append("// Angle slots: the linear angles of saturn_linear.csv, then the derived angles that the")
    h.append("// code fills (%s)." % "; ".join("%s: %s" % (t, " ".join(s)) for t, s in SATURN_DERIVED.items()))
    h.append("enum SaturnAngle : uint8_t {")
    for n in slot_names:
        h.append("    sa_%s," % n)
    h.append("    SaturnLinearCount = sa_%s,"% derived[0])
    h.append("    SaturnAngleCount = %d" % len(slot_names))
    h.append("};")
    h.append("extern const TSaturnLinear SaturnLinear[SaturnLinearCount];")
    h.append("")

    c.append("const TSaturnConstants SaturnConstants = {")
    for k in consts:
        c.append("    %s, // %s" % (literal(k["value"]), k["key"]))
    c.append("};")
    c.append("")
    c.append("const TSaturnLinear SaturnLinear[SaturnLinearCount] = {")
    for l in linear:
        if l["x"] not in time_args:
            fail("saturn_linear.csv: unknown time argument %r" % l["x"])
        c.append("    {%s, %s, %s, %s, st_%s}, // %s" % (literal(l["value0"]), literal(l["rate"]), literal(l["c2"]),
                                                    literal(l["c3"]), l["x"], l["key"]))
    c.append("};")
    c.append("")

    # Inner group: mean elements on Saturn's equator.
    if [integer(r["number"]) for r in inner] != SATURN_INNER:
        fail("saturn_inner_elements.csv: expected numbers 156..162")
    h.append("// Inner group (156..162): elements on Saturn's equator; the companions share their primary's")
    h.append("// theory (Theory indexes SaturnTheory) with the mean longitude shifted by DL.")
    h.append("struct TSaturnInner {")
    h.append("    uint8_t Theory;")
    h.append("    Extended A, Ecc, Gamma, Theta0, ThetaRate, L0, N, P0, PRate, DL;")
    h.append("};")
    h.append("extern const TSaturnInner SaturnInner[%d];" % len(SATURN_INNER))
    h.append("")
    h.append("enum SaturnTheory : uint8_t {")
    h.append("    " + ", ".join("sth_" + t for t in SATURN_THEORIES) + ",")
    h.append("    SaturnTheoryCount")
    h.append("};")
    h.append("enum SaturnTarget : uint8_t {")
    h.append("    " + ", ".join("stg_" + t for t in SATURN_TARGETS) + ",")
    h.append("    SaturnTargetCount")
    h.append("};")
    c.append("const TSaturnInner SaturnInner[%d] = {" % len(SATURN_INNER))
    for r in inner:
        theory = r["theory"].lower()
        if theory not in SATURN_THEORIES[:4]:
            fail("saturn_inner_elements.csv: unknown theory %r" % r["theory"])
        fields = ["a_AU", "e", "gamma_deg", "theta0_deg", "theta_rate_deg_per_yr", "L0_deg", "n_deg_per_day",
                  "P0_deg", "P_rate_deg_per_yr", "dL_deg"]
        c.append("    {sth_%s, %s}, // %s" % (theory, ", ".join(literal(r[f]) for f in fields), r["name"]))
    c.append("};")
    c.append("")

    # Periodic terms.
    slot_index = {n: i for i, n in enumerate(slot_names)}

    def resolve(theory, name):
        for candidate in ("%s_%s" % (theory, name), "inner_%s" % name):
            if candidate in slot_index:
                return slot_index[candidate]
        fail("saturn_terms.csv: angle %r of %s is not defined" % (name, theory))

    h.append("// One periodic term: Coef (already in the target's unit) times sin or cos of")
    h.append("// sum(Multiplier * angle slot).")
    h.append("struct TSaturnTerm {")
    h.append("    Extended Coef;")
    h.append("    bool Cos;")
    h.append("    uint8_t Count;")
    h.append("    TTermArg Args[%d];" % SATURN_MAX_ARGS)
    h.append("};")
    h.append("extern const TSaturnTerm SaturnTerms[];")
    h.append("extern const TTermRange SaturnTermRanges[SaturnTheoryCount][SaturnTargetCount];")
    h.append("")

    groups = {}
    for t in terms:
        theory, target = t["satellite"], t["target"]
        if theory not in SATURN_THEORIES or target not in SATURN_TARGETS:
            fail("saturn_terms.csv: unknown satellite or target in %r" % t)
        if t["func"] not in ("sin", "cos"):
            fail("saturn_terms.csv: unknown function %r" % t["func"])
        if t["unit"] not in SATURN_UNITS:
            fail("saturn_terms.csv: unknown unit %r" % t["unit"])
        groups.setdefault((theory, target), []).append(t)
    if len(terms) != SATURN_TERM_COUNT:
        fail("saturn_terms.csv: %d terms, expected %d" % (len(terms), SATURN_TERM_COUNT))

    c.append("const TSaturnTerm SaturnTerms[] = {")
    ranges = {}
    index = 0
    for theory in SATURN_THEORIES:
        for target in SATURN_TARGETS:
            rows = groups.get((theory, target), [])
            ranges[(theory, target)] = (index, len(rows))
            if rows:
                c.append("    // %s, %s" % (theory, target))
            for t in rows:
                mult = {}
                for m in re.finditer(r"([-+]?)(?:(\d+)\*)?([A-Za-z_][A-Za-z0-9_]*)", t["argument"]):
                    sign = -1 if m.group(1) == "-" else 1
                    k = sign * int(m.group(2) or 1)
                    slot = resolve(theory, m.group(3))
                    mult[slot] = mult.get(slot, 0) + k
                if re.sub(r"([-+]?)(?:(\d+)\*)?([A-Za-z_][A-Za-z0-9_]*)", "", t["argument"]):
                    fail("saturn_terms.csv: cannot read argument %r" % t["argument"])
                args = sparse_args([mult.get(i, 0) for i in range(len(slot_names))], SATURN_MAX_ARGS,
                                   "saturn term %r" % t)
                coef = literal(t["coef"]) + (SATURN_UNITS[t["unit"]] or "")
                c.append("    {%s, %s, %d, %s}, // %s %s(%s)" % (coef, "true" if t["func"] == "cos" else "false",
                                                             len(args), args_initializer(args, SATURN_MAX_ARGS),
                                                             t["unit"], t["func"], t["argument"]))
                index += 1
    c.append("};")
    c.append("")
    c.append("const TTermRange SaturnTermRanges[SaturnTheoryCount][SaturnTargetCount] = {")
    for theory in SATURN_THEORIES:
        c.append("    {%s}, // %s" % (", ".join("{%d, %d}" % ranges[(theory, t)] for t in SATURN_TARGETS), theory))
    c.append("};")
    c.append("")


# --- Uranus --------------------------------------------------------------------------------------
def uranus(folder, h, c):
    consts = read_csv(folder, "uranus_gust86_constants.csv")
    sats = read_csv(folder, "uranus_gust86_satellites.csv")
    series = read_csv(folder, "uranus_gust86_series.csv")

    def const(name, index=""):
        rows = [k for k in consts if k["name"] == name and k["index"] == index]
        if len(rows) != 1:
            fail("uranus_gust86_constants.csv: no single %s %s" % (name, index))
        return literal(rows[0]["value"])

    def const5(name):
        return "{%s}" % ", ".join(const(name, str(j)) for j in range(1, 6))

    h.append("// GUST86 (Laskar and Jacobson 1987), five major satellites of Uranus. Radians and days.")
    h.append("struct TUranusConstants {")
    h.append("    Extended T0;                  // JD of t = 0")
    h.append("    Extended FQN[5], PHN[5];      // mean-longitude arguments AN_j: rad/day, rad")
    h.append("    Extended FQE[5], PHE[5];      // eccentricity modes AE_j: degrees per Julian year, rad")
    h.append("    Extended FQI[5], PHI[5];      // inclination modes AI_j: degrees per Julian year, rad")
    h.append("    Extended GMU;                 // GM of Uranus alone, km^3/s^2")
    h.append("    Extended Alf, Del;            // pole of the Uranian frame, B1950 equator, degrees")
    h.append("    Extended SecondsPerDay, DaysPerYear;")
    h.append("    Extended KmPerAU;             // the distribution's astronomical unit, km")
    h.append("};")
    h.append("extern const TUranusConstants UranusConstants;")
    h.append("// Secular parts per satellite: n = N0 + N terms; L = L0 + L1 t + L terms; RMU = GMU + GM of")
    h.append("// the satellite (km^3/s^2).")
    h.append("struct TUranusSatellite {")
    h.append("    Extended N0, L0, L1, RMU;")
    h.append("    TTermRange N, L, Z, Zeta;")
    h.append("};")
    h.append("extern const TUranusSatellite UranusSatellites[5];")
    h.append("// One term: Amplitude times cos/sin of sum(Multiplier * fundamental argument), arguments")
    h.append("// numbered AN_1..5, AE_1..5, AI_1..5 (0..14).")
    h.append("struct TUranusTerm {")
    h.append("    Extended Amplitude;")
    h.append("    uint8_t Count;")
    h.append("    TTermArg Args[%d];" % URANUS_MAX_ARGS)
    h.append("};")
    h.append("extern const TUranusTerm UranusTerms[];")
    h.append("")

    c.append("const TUranusConstants UranusConstants = {")
    c.append("    %s," % const("T0"))
    for name in ("FQN", "PHN", "FQE", "PHE", "FQI", "PHI"):
        c.append("    %s, // %s" % (const5(name), name))
    c.append("    %s, // GMU" % const("GMU"))
    c.append("    %s, %s, // ALF, DEL" % (const("ALF"), const("DEL")))
    c.append("    %s, %s," % (const("SEJ"), const("ANJ")))
    c.append("    %s, // UA" % const("UA"))
    c.append("};")
    c.append("")

    if [integer(s["sat_no"]) for s in sats] != [170, 171, 172, 173, 174]:
        fail("uranus_gust86_satellites.csv: expected numbers 170..174")
    if len(series) != URANUS_TERM_COUNT:
        fail("uranus_gust86_series.csv: %d terms, expected %d" % (len(series), URANUS_TERM_COUNT))
    c.append("const TUranusTerm UranusTerms[] = {")
    ranges = {}
    index = 0
    for s in sats:
        for name in URANUS_SERIES:
            rows = [t for t in series if t["sat_no"] == s["sat_no"] and t["series"] == name]
            ranges[(s["sat_no"], name)] = (index, len(rows))
            c.append("    // %s, %s" % (s["satellite"], name))
            for t in rows:
                args = sparse_args([integer(t[a]) for a in URANUS_ARGS], URANUS_MAX_ARGS, "uranus term %r" % t)
                c.append("    {%s, %d, %s}," % (literal(t["amplitude"]), len(args),
                                                args_initializer(args, URANUS_MAX_ARGS)))
                index += 1
    c.append("};")
    if index != len(series):
        fail("uranus_gust86_series.csv: rows with an unknown satellite or series")
    c.append("")
    c.append("const TUranusSatellite UranusSatellites[5] = {")
    for s in sats:
        c.append("    {%s, %s, %s, %s, %s}, // %s" % (
            literal(s["N0_rad_per_day"]), literal(s["L0_rad"]), literal(s["L1_rad_per_day"]), literal(s["RMU_km3_s2"]),
            ", ".join("{%d, %d}" % ranges[(s["sat_no"], n)] for n in URANUS_SERIES), s["satellite"]))
    c.append("};")
    c.append("")


def main():
    if len(sys.argv) not in (2, 3):
        fail("usage: generate_satellite_tables.py DATA_FOLDER [OUTPUT_FOLDER]")
    folder = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) == 3 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                                                "generated")
    h = ["// Generated by ephemeris/tools/generate_satellite_tables.py from the data of the satellite theories",
         "// of Jupiter, Saturn and Uranus. Do not edit; rerun the script.",
         "#pragma once",
         "",
         "#include \"Mathematics.h\"",
         "",
         "#include <cstdint>",
         "",
         "namespace SatelliteTables {",
         "",
         "// value + rate t",
         "struct TLinearAngle {",
         "    Extended Value, Rate;",
         "};",
         "// Multiplier of one angle in a term's argument.",
         "struct TTermArg {",
         "    int8_t Multiplier;",
         "    uint8_t Angle;",
         "};",
         "// First term and number of terms of one series.",
         "struct TTermRange {",
         "    uint16_t First, Count;",
         "};",
         ""]
    c = ["// Generated by ephemeris/tools/generate_satellite_tables.py from the data of the satellite theories",
         "// of Jupiter, Saturn and Uranus. Do not edit; rerun the script.",
         "",
         "#include \"satellite_tables.h\"",
         "",
         "namespace SatelliteTables {",
         ""]
    jupiter(folder, h, c)
    saturn(folder, h, c)
    uranus(folder, h, c)
    h.append("} // namespace SatelliteTables")
    c.append("} // namespace SatelliteTables")
    os.makedirs(out, exist_ok=True)
    for name, lines in (("satellite_tables.h", h), ("satellite_tables.cpp", c)):
        with open(os.path.join(out, name), "w", encoding="utf-8", newline="\n") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
