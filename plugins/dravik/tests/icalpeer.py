"""The iCalendar peer of the to-do tests.

read <file>                 prints the VTODO blocks of the file as a JSON list
write <json> <file>         writes the JSON list of tasks as an iCalendar file
"""
import json
import sys

import icalendar

FIELDS = ("UID", "SUMMARY", "COMMENT")


def read(path):
    with open(path, "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    todos = []
    for todo in calendar.walk("VTODO"):
        entry = {name: str(todo[name]) for name in FIELDS if name in todo}
        entry["PERCENT-COMPLETE"] = int(todo["PERCENT-COMPLETE"])
        if "CATEGORIES" in todo:
            entry["CATEGORIES"] = [str(name) for name in todo["CATEGORIES"].cats]
        entry["DTSTAMP"] = todo["DTSTAMP"].dt.strftime("%Y%m%dT%H%M%S")
        todos.append(entry)
    print(json.dumps(todos))


def write(source, path):
    with open(source, encoding="utf-8") as f:
        todos = json.load(f)
    calendar = icalendar.Calendar()
    calendar.add("prodid", "-//Peer//Test//EN")
    calendar.add("version", "2.0")
    for entry in todos:
        todo = icalendar.Todo()
        for name in FIELDS:
            todo.add(name, entry[name])
        todo.add("PERCENT-COMPLETE", entry["PERCENT-COMPLETE"])
        todo.add("CATEGORIES", entry["CATEGORIES"])
        # Set as values of their own, so that no VALUE parameter is written.
        todo["DTSTAMP"] = icalendar.vText(entry["DTSTAMP"])
        if entry["DUE"]:
            todo["DUE"] = icalendar.vText(entry["DUE"])
        calendar.add_component(todo)
    with open(path, "wb") as f:
        f.write(calendar.to_ical())


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        write(sys.argv[2], sys.argv[3])
