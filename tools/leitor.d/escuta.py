#!/usr/bin/python3
# Writes what the game tells the accessibility bus: focus changes (with the name and role the
# screen reader gets) and each change of the status line, with wall-clock times.
import sys, time
import pyatspi

f = open(sys.argv[1], "w", buffering=1)


def de_jogo(o):
    try:
        return o.getApplication().name in ("zumbar", "zumbarino")
    except Exception:
        return False


def evento(e):
    try:
        o = e.source
        if not de_jogo(o):
            return
        if e.type.startswith("object:state-changed:focused"):
            if e.detail1:
                f.write("%.3f\tfoco\t%s\t%s\t%s\n" % (time.time(), o.name, o.getRoleName(), o.description))
        elif e.type.startswith("object:property-change:accessible-name"):
            # The status line: a label, or a status bar where it is read as one.
            if o.getRoleName() in ("label", "status bar") and o.description == "o que a voz diz":
                f.write("%.3f\ttexto\t%s\n" % (time.time(), o.name))
    except Exception as x:
        f.write("%.3f\terro\t%s\n" % (time.time(), x))


pyatspi.Registry.registerEventListener(evento, "object:state-changed:focused",
                                       "object:property-change:accessible-name")
pyatspi.Registry.start()
