#!/usr/bin/env python3
"""Writes the same books twice: as a QIF file for plainledger-cli and as a journal that ledger
and hledger read. Usage: make_qif_and_journal.py N OUT.qif OUT.journal"""
import random
import sys

n = int(sys.argv[1])
qif_path, journal_path = sys.argv[2], sys.argv[3]
rnd = random.Random(42)

accounts = ["Business Bank", "Savings", "Petty Cash", "Card", "Loan"]
income = ["Sales %02d" % i for i in range(10)]
expense = ["Cost %02d" % i for i in range(30)]
payees = ["Payee %03d" % i for i in range(300)]
rates = [20.0, 5.0, 0.0]

# Three years of days, 2022-01-01 onwards (no leap-day trouble: 28 days a month is enough).
days = [(y, m, d) for y in (2022, 2023, 2024) for m in range(1, 13) for d in range(1, 29)]

qif = ["!Type:Cat"]
for c in income:
    qif += ["N" + c, "I", "^"]
for c in expense:
    qif += ["N" + c, "E", "^"]
qif += ["!Option:AutoSwitch", "!Account"]
for a in accounts:
    qif += ["N" + a, "TBank", "^"]
qif += ["!Clear:AutoSwitch", "!Type:Payee"]
for p in payees:
    qif += ["N" + p, "^"]

journal = []
per_account = {a: [] for a in accounts}
for i in range(n):
    per_account[accounts[i % len(accounts)]].append(i)

for a in accounts:
    qif += ["!Account", "N" + a, "^", "!Type:Bank"]
    ids = per_account[a]
    dates = sorted(rnd.randrange(len(days)) for _ in ids)
    for k in dates:
        y, m, d = days[k]
        credit = rnd.random() < 0.3
        cat = rnd.choice(income if credit else expense)
        payee = rnd.choice(payees)
        rate = rnd.choice(rates)
        gross = round(rnd.uniform(5, 2000), 2)
        vat = round(gross * rate / (100 + rate), 2)
        signed = gross if credit else -gross
        qif += ["D%02d/%2d'%02d" % (m, d, y % 100), "U%.2f" % signed, "P" + payee, "L" + cat,
                "SVAT", "\xa3%.2f" % vat, "^"]
        net = gross - vat
        side = "Income" if credit else "Expenses"
        sign = -1 if credit else 1
        journal += ["%04d/%02d/%02d %s" % (y, m, d, payee),
                    "    Assets:%s  %.2f GBP" % (a, signed),
                    "    %s:%s  %.2f GBP" % (side, cat, sign * net),
                    "    Liabilities:VAT  %.2f GBP" % (sign * vat), ""]

with open(qif_path, "wb") as f:
    f.write(("\n".join(qif) + "\n").encode("latin-1"))
with open(journal_path, "w") as f:
    f.write("\n".join(journal) + "\n")
