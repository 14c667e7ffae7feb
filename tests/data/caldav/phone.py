#!/usr/bin/python3
"""A second CalDAV client standing for a phone, on python3-caldav.

    phone.py CALENDAR_URL USER COMMAND [ARGS...]   (the password on stdin)

Commands:
  add UID SUMMARY          a task with a due date, an alarm and a property of the phone's own
  rename UID SUMMARY       a new summary, everything else kept
  complete UID             completed, as the phone's check box does
  delete UID
  list                     every task as JSON: uid, summary, status, description,
                           categories, percent, parent, alarms, x-phone
  store COUNT              COUNT plain tasks, one request each (the benchmark's yardstick)
"""
import json
import sys

import caldav
import icalendar


def calendar():
    password = sys.stdin.readline().rstrip("\n")
    client = caldav.DAVClient(url=sys.argv[1], username=sys.argv[2], password=password)
    return caldav.Calendar(client=client, url=sys.argv[1])


def task(cal, uid):
    return cal.todo_by_uid(uid)


def main():
    cal = calendar()
    command, args = sys.argv[3], sys.argv[4:]
    if command == "add":
        uid, summary = args
        cal.save_todo(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//Phone//EN\r\n"
            "BEGIN:VTODO\r\nUID:%s\r\nDTSTAMP:20270101T000000Z\r\nSUMMARY:%s\r\n"
            "DUE:20270110T090000Z\r\nSTATUS:NEEDS-ACTION\r\nX-PHONE-COLOUR:teal\r\n"
            "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:reminder\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
            "END:VTODO\r\nEND:VCALENDAR\r\n" % (uid, summary))
    elif command == "rename":
        uid, summary = args
        todo = task(cal, uid)
        todo.icalendar_component["SUMMARY"] = summary
        todo.save()
    elif command == "complete":
        task(cal, args[0]).complete()
    elif command == "delete":
        task(cal, args[0]).delete()
    elif command == "list":
        out = []
        for todo in cal.todos(include_completed=True):
            c = todo.icalendar_component
            categories = []
            for value in c.get("CATEGORIES", []) if isinstance(c.get("CATEGORIES"), list) else [c.get("CATEGORIES")]:
                if value is not None:
                    categories.extend(str(x) for x in value.cats)
            related = c.get("RELATED-TO")
            out.append({
                "uid": str(c.get("UID")),
                "summary": str(c.get("SUMMARY", "")),
                "status": str(c.get("STATUS", "")),
                "description": str(c.get("DESCRIPTION", "")),
                "categories": categories,
                "percent": int(c.get("PERCENT-COMPLETE", 0)),
                "parent": str(related) if related is not None else "",
                "alarms": len([s for s in c.subcomponents if s.name == "VALARM"]),
                "x-phone": str(c.get("X-PHONE-COLOUR", "")),
            })
        out.sort(key=lambda t: t["summary"])
        print(json.dumps(out, ensure_ascii=False))
    elif command == "store":
        for i in range(int(args[0])):
            cal.save_todo(
                "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//Phone//EN\r\n"
                "BEGIN:VTODO\r\nUID:bench-%d\r\nDTSTAMP:20270101T000000Z\r\nSUMMARY:タスク %d\r\n"
                "END:VTODO\r\nEND:VCALENDAR\r\n" % (i, i))
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
