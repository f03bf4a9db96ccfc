#!/usr/bin/env python3
"""Makes the weather editor's data files in <out>: the city databases from
the CSV files, the marker database, the country list from iso-codes' ISO 3166
list and the language list."""
import csv
import json
import os
import shutil
import sqlite3
import sys

src, iso3166, out = sys.argv[1], sys.argv[2], sys.argv[3]
os.makedirs(out, exist_ok=True)


def make_db(name, schema, csv_name, columns):
    path = os.path.join(out, name)
    tmp = path + ".tmp"
    if os.path.exists(tmp):
        os.remove(tmp)
    db = sqlite3.connect(tmp)
    db.executescript(schema)
    if csv_name:
        with open(os.path.join(src, csv_name), newline="", encoding="utf-8") as f:
            rows = [tuple(r[c] for c in columns) for r in csv.DictReader(f)]
        marks = ",".join("?" * len(columns))
        db.executemany(f"INSERT INTO cities ({','.join(columns)}) VALUES ({marks})", rows)
    db.commit()
    db.close()
    os.replace(tmp, path)


make_db("weather.lite",
        "CREATE TABLE cities (_id INTEGER PRIMARY KEY, name TEXT NOT NULL, city_num TEXT NOT NULL);",
        "weather.csv", ["name", "city_num"])
# "id" and "name" follow "_id" and "cityName", so rows the city-list update
# inserts are listed and looked up like the shipped ones.
make_db("general.lite",
        "CREATE TABLE cities (_id INTEGER PRIMARY KEY, cityName TEXT NOT NULL, country TEXT NOT NULL,"
        " accuweatherCode TEXT DEFAULT '', latitude TEXT, longitude TEXT, city_num TEXT DEFAULT '',"
        " id INTEGER GENERATED ALWAYS AS (_id) VIRTUAL, name TEXT GENERATED ALWAYS AS (cityName) VIRTUAL);"
        "CREATE INDEX cities_country_name ON cities (country, cityName);",
        "general.csv", ["cityName", "country", "accuweatherCode", "latitude", "longitude"])
make_db("robot.lite", "CREATE TABLE marker (x INTEGER);", None, None)

with open(iso3166, encoding="utf-8") as f:
    codes = [c["alpha_2"] for c in json.load(f)["3166-1"]]
with open(os.path.join(out, "countries.txt"), "w", encoding="utf-8") as f:
    json.dump(codes, f)
shutil.copyfile(os.path.join(src, "languages.json"), os.path.join(out, "languages.txt"))
