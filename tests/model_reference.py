#!/usr/bin/env python3
"""A second, independent computation of the epidemic projection.

Written straight from the description of the model, with its own data
layout (plain lists, slots numbered across the whole horizon), to check the
program's projection against. It starts from the scenarios of the
distributed settings file (scenario 1 with the alternative defaults, the
others with the standard ones), takes the same arguments as valm-project,
and prints the same CSV (or, with --batch FILE, one CSV for each line of
arguments in FILE, separated by empty lines).

--as-written leaves out the one change to the model's rules: a cap on new
infections below zero (more infected than members) is kept as it is.
"""

import math
import shlex
import sys

FIELDS = ["HighRiskShare", "ExcludedShare", "HighRiskRate", "GeneralRate", "CaseRate",
          "IncubationYears", "SurvivalYears", "DelayGrowth", "CareCostBase", "CareCostGrowth"]

SERIES = ["Population", "ExcludedPop", "HighRiskPop", "GeneralPop", "HighRiskNewInfections",
          "GeneralNewInfections", "CaseInfections", "HighRiskInfected", "GeneralInfected",
          "HighRiskNewCases", "GeneralNewCases", "HighRiskLivingCases", "GeneralLivingCases",
          "HighRiskDeaths", "GeneralDeaths", "TotalNewInfections", "TotalNewCases",
          "TotalLivingCases", "TotalInfected", "TotalDeaths", "CumulativeDeaths",
          "CareCostPerCase", "AnnualCareCost", "CumulativeCareCost"]

# Decade number -> population; the decades from 2000 on hold 0.
DECADES = {194: 131669275.0, 195: 151325798.0, 196: 179324175.0, 197: 203302031.0,
           198: 226545805.0, 199: 248709873.0}


def stored(value):
    """The value as the settings file keeps it: 39 bits of fraction."""
    if value == 0:
        return 0.0
    mantissa, exponent = math.frexp(abs(value))  # value = mantissa * 2**exponent, 0.5 <= m < 1
    fraction = round((mantissa * 2 - 1) * 2 ** 39)
    return math.copysign(math.ldexp(1 + fraction / 2 ** 39, exponent - 1), value)


def defaults(variant, scenario):
    p = {"CaseRate": 0.05, "IncubationYears": 8.5, "SurvivalYears": 1.0, "DelayGrowth": 1.01,
         "CareCostBase": 150000.0, "CareCostGrowth": 1.09, "StartYear": 1960}
    if variant == 0:
        p.update(HighRiskShare=0.01, ExcludedShare=0.25, HighRiskRate=1.72, GeneralRate=0.7)
    else:
        p.update(HighRiskShare=0.05, ExcludedShare=0.0, HighRiskRate=1.7, GeneralRate=0.7)
    table = [[None] * 5 for _ in range(3)]  # [group][entry] = (from, factor, to) or None
    if scenario == 0:
        table[0][0] = (1979, 0.75, 1983)
    if scenario == 1:
        table[0][0] = (1978, 0.76, 1985)
    return p, table


def project(p, table, as_written=False):
    n = 101
    s = {name: [0.0] * n for name in SERIES}
    year = [0] * n
    event = [0] * n
    # Pipelines as flat rows of 1010 slots: slot = 10 * year index + tenth.
    slots = 10 * n
    pipe = {g: [[0.0] * slots for _ in range(3)] for g in ("high", "general")}

    start = p["StartYear"]
    year[0] = start
    for i in range(1, n):
        year[i] = year[i - 1] + 1

    cost = s["CareCostPerCase"]
    anchor = 1993 - year[0]
    cost[anchor] = p["CareCostBase"]
    for i in range(anchor - 1, -1, -1):
        cost[i] = cost[i + 1] / p["CareCostGrowth"]
    for i in range(anchor + 1, n):
        cost[i] = cost[i - 1] * p["CareCostGrowth"]

    def growth(decade):
        return math.exp((math.log(DECADES[decade + 1]) - math.log(DECADES[decade])) / 10)

    pop = s["Population"]
    r, d = start % 10, start // 10
    g = growth(d)
    x = DECADES[d]
    for _ in range(r):
        x = x * g
    pop[0] = x
    m = 0
    for _ in range(r + 1, 10):
        pop[m + 1] = pop[m] * g
        m += 1
    m += 1
    for decade in range(d + 1, 199):
        g = growth(decade)
        pop[m] = DECADES[decade]
        for _ in range(10):
            m += 1
            pop[m] = pop[m - 1] * g
    last_growth, last_census = g, m

    survival = p["SurvivalYears"] * 10
    incubation = p["IncubationYears"] * 10
    s["HighRiskNewInfections"][0] = 1.0
    s["GeneralNewInfections"][0] = 1.0
    s["TotalInfected"][0] = 2.0
    s["ExcludedPop"][0] = pop[0] * p["ExcludedShare"]
    s["HighRiskPop"][0] = p["HighRiskShare"] * pop[0]
    s["GeneralPop"][0] = pop[0] - s["HighRiskPop"][0] - s["ExcludedPop"][0]
    rate = [p["HighRiskRate"], p["GeneralRate"], p["CaseRate"]]

    def round_half_away(v):
        return math.floor(v + 0.5) if v >= 0 else -math.floor(-v + 0.5)

    def place(group, i, infections, d1, d2):
        row = pipe[group]
        for t in range(10):
            row[0][10 * i + t] = infections / 10
        for t in range(10):
            slot = 10 * i + t + d1
            if 0 <= slot < slots:
                row[1][slot] = row[0][10 * i + t]
            slot += d2
            if 0 <= slot < slots:
                row[2][slot] = row[0][10 * i + t]

    def tally(group, stage, i):
        total = 0.0
        for t in range(10):
            total = total + pipe[group][stage][10 * i + t]
        return total

    def cap(new, members, infected):
        c = 0.25 * (members - infected)
        if c < 0 and not as_written:
            c = 0.0
        return c if new > c else new

    H, G = "HighRisk", "General"
    for i in range(1, n):
        q = i - 1
        if year[i] > 1979:
            incubation = incubation * p["DelayGrowth"]
            survival = survival * p["DelayGrowth"]
        for e in range(5):
            for grp in range(3):
                entry = table[grp][e]
                if entry is not None and entry[0] != 0 and entry[0] <= year[i] <= entry[2]:
                    rate[grp] = rate[grp] * entry[1]
        s[H + "NewCases"][i] = tally("high", 1, i)
        s[H + "Deaths"][i] = tally("high", 2, i)
        s[G + "NewCases"][i] = tally("general", 1, i)
        s[G + "Deaths"][i] = tally("general", 2, i)
        s["TotalNewCases"][i] = s[H + "NewCases"][i] + s[G + "NewCases"][i]
        s["TotalDeaths"][i] = s[H + "Deaths"][i] + s[G + "Deaths"][i]
        s["CumulativeDeaths"][i] = s["CumulativeDeaths"][q] + s["TotalDeaths"][q]
        s[H + "LivingCases"][i] = s[H + "NewCases"][q] + s[H + "LivingCases"][q] - s[H + "Deaths"][q]
        s[G + "LivingCases"][i] = s[G + "NewCases"][i] + s[G + "LivingCases"][q] - s[G + "Deaths"][q]
        s["TotalLivingCases"][i] = s[H + "LivingCases"][i] + s[G + "LivingCases"][i]
        if i <= last_census:
            s[H + "Pop"][i] = p["HighRiskShare"] * pop[i]
            s["ExcludedPop"][i] = p["ExcludedShare"] * pop[i]
            s[G + "Pop"][i] = pop[i] - s["ExcludedPop"][i] - s[H + "Pop"][i]
        else:
            pop[i] = pop[q] * last_growth - s["TotalDeaths"][q]
            grown = pop[q] * (last_growth - 1)
            s[H + "Pop"][i] = s[H + "Pop"][q] + p["HighRiskShare"] * grown - s[H + "Deaths"][q]
            s["ExcludedPop"][i] = s["ExcludedPop"][q] * last_growth
            s[G + "Pop"][i] = pop[i] - s["ExcludedPop"][i] - s[H + "Pop"][i]
        for grp in (H, G):
            if s[grp + "Pop"][q] < 1:
                s[grp + "Pop"][q] = 1.0
        for k, grp in ((0, H), (1, G)):
            members, infected = s[grp + "Pop"][q], s[grp + "Infected"][q]
            u = (members - infected) / members
            s[grp + "NewInfections"][i] = u * u * rate[k] * infected
        s["CaseInfections"][i] = s["TotalLivingCases"][q] * rate[2]
        s[G + "NewInfections"][i] = s[G + "NewInfections"][i] + s["CaseInfections"][i]
        s[G + "NewInfections"][i] = cap(s[G + "NewInfections"][i], s[G + "Pop"][q], s[G + "Infected"][q])
        s[H + "NewInfections"][i] = cap(s[H + "NewInfections"][i], s[H + "Pop"][q], s[H + "Infected"][q])
        s["TotalNewInfections"][i] = s[G + "NewInfections"][i] + s[H + "NewInfections"][i]
        for grp in (H, G):
            s[grp + "Infected"][i] = (s[grp + "Infected"][q] + s[grp + "NewInfections"][q]
                                      - s[grp + "Deaths"][q])
        s["TotalInfected"][i] = s[H + "Infected"][i] + s[G + "Infected"][i]
        d1, d2 = round_half_away(incubation), round_half_away(survival)
        place("high", i, s[H + "NewInfections"][i], d1, d2)
        place("general", i, s[G + "NewInfections"][i], d1, d2)
        s["AnnualCareCost"][i] = cost[i] * s["TotalLivingCases"][i]
        if s["CumulativeCareCost"][q] < 1e36:
            s["CumulativeCareCost"][i] = s["CumulativeCareCost"][q] + s["AnnualCareCost"][i]
        else:
            s["CumulativeCareCost"][i] = s["CumulativeCareCost"][q]

    deaths, care = s["TotalDeaths"], s["AnnualCareCost"]

    def past(series, i, threshold):
        return i >= 1 and series[i - 1] < threshold and series[i] > threshold

    tests = [(lambda i: past(deaths, i, 53402), 2), (lambda i: past(deaths, i, 1e6), 5),
             (lambda i: past(deaths, i, 150000), 3), (lambda i: past(deaths, i, 291557), 4),
             (lambda i: past(deaths, i, 1e7), 6),
             (lambda i: i >= 2 and pop[i] < pop[i - 1] and pop[i - 1] > pop[i - 2], 1),
             (lambda i: past(care, i, 1e12), 7), (lambda i: past(care, i, 4e12), 9),
             (lambda i: past(care, i, 1e13), 8)]
    seen = set()
    for i in range(n):
        for test, code in tests:
            if test(i):
                event[i] = code if code not in seen else 0
                seen.add(code)
                break
    return year, s, event


def fail(message):
    print("model_reference.py: error: " + message, file=sys.stderr)
    sys.exit(2)


def projection_csv(argv):
    scenario, sets, interventions, as_written = 0, [], [], False
    args = list(argv)
    while args:
        arg = args.pop(0)
        if arg == "--as-written":
            as_written = True
            continue
        if "=" in arg and arg.startswith("--") and arg.split("=", 1)[0] in (
                "--scenario", "--set", "--intervention"):
            arg, value = arg.split("=", 1)
        elif arg in ("--scenario", "--set", "--intervention") and args:
            value = args.pop(0)
        else:
            fail("unknown argument " + arg)
        if arg == "--scenario":
            scenario = int(value)
        elif arg == "--set":
            sets.append(value)
        else:
            interventions.append(value)
    p, table = defaults(1 if scenario == 1 else 0, scenario)
    for assignment in sets:
        name, value = assignment.split("=", 1)
        if name == "StartYear":
            p[name] = int(value)
        elif name in FIELDS:
            p[name] = float(value)
        else:
            fail("unknown field " + name)
    for text in interventions:
        grp, entry, first, factor, last = text.split(",")
        if int(first) == 0 or float(factor) == 0:
            table[int(grp)][int(entry)] = None
        else:
            table[int(grp)][int(entry)] = (int(first), stored(float(factor)), int(last))
    for name in FIELDS:
        p[name] = stored(p[name])
    for grp in table:
        for e, entry in enumerate(grp):
            if entry is not None:
                grp[e] = (entry[0], stored(entry[1]), entry[2])
    year, s, event = project(p, table, as_written)
    out = [",".join(["Year"] + SERIES + ["YearEvent"])]
    for i in range(101):
        out.append(",".join([str(year[i])] + ["%.17g" % s[name][i] for name in SERIES]
                            + [str(event[i])]))
    return "\n".join(out) + "\n"


def main(argv):
    # --batch FILE: one argument list per line, the projections separated by
    # an empty line (one start of the interpreter for many cases).
    if len(argv) == 2 and argv[0] == "--batch":
        with open(argv[1]) as cases:
            sys.stdout.write("\n".join(projection_csv(shlex.split(line)) for line in cases))
    else:
        sys.stdout.write(projection_csv(argv))


if __name__ == "__main__":
    main(sys.argv[1:])
