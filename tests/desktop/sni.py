#!/usr/bin/env python3
"""What a StatusNotifierItem host sees of the session's tray items, printed as JSON.

  sni.py items                      the items the watcher has registered
  sni.py item SERVICE PATH          the item's title, icon name, icon pixmaps (sizes and the lightest
                                    and darkest opaque pixel of the largest) and menu path
  sni.py menu SERVICE PATH          the menu's entries over com.canonical.dbusmenu, top to bottom
  sni.py click SERVICE PATH ID      chooses an entry, as a panel does when it is clicked
"""
import json
import sys

import dbus

bus = dbus.SessionBus()
PROPS = "org.freedesktop.DBus.Properties"


def items():
    watcher = bus.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
    found = watcher.Get("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems", dbus_interface=PROPS)
    out = []
    for entry in found:
        entry = str(entry)
        service, _, path = entry.partition("/")
        out.append({"service": service, "path": "/" + path if path else "/StatusNotifierItem"})
    return out


def item(service, path):
    props = bus.get_object(service, path).GetAll("org.kde.StatusNotifierItem", dbus_interface=PROPS)
    pixmaps = []
    for width, height, data in props.get("IconPixmap", []):
        data = bytes(data)
        light, dark = 0, 255
        # ARGB32 in network byte order: A R G B per pixel.
        for i in range(0, len(data) - 3, 4):
            a, r, g, b = data[i], data[i + 1], data[i + 2], data[i + 3]
            if a >= 200:
                lightness = (max(r, g, b) + min(r, g, b)) // 2
                light, dark = max(light, lightness), min(dark, lightness)
        pixmaps.append({"width": int(width), "height": int(height), "lightest": light, "darkest": dark})
    return {
        "title": str(props.get("Title", "")),
        "iconName": str(props.get("IconName", "")),
        "pixmaps": pixmaps,
        "menu": str(props.get("Menu", "")),
        "status": str(props.get("Status", "")),
    }


def menu(service, path):
    layout = bus.get_object(service, path).GetLayout(0, -1, dbus.Array([], signature="s"),
                                                      dbus_interface="com.canonical.dbusmenu")
    entries = []
    for child in layout[1][2]:
        ident, props, _ = child
        entries.append({
            "id": int(ident),
            "type": str(props.get("type", "standard")),
            "label": str(props.get("label", "")),
            "enabled": bool(props.get("enabled", True)),
            "visible": bool(props.get("visible", True)),
        })
    return entries


def click(service, path, ident):
    bus.get_object(service, path).Event(dbus.Int32(ident), "clicked", dbus.Int32(0, variant_level=1),
                                        dbus.UInt32(0), dbus_interface="com.canonical.dbusmenu")
    return {"clicked": ident}


command = sys.argv[1]
if command == "items":
    result = items()
elif command == "item":
    result = item(sys.argv[2], sys.argv[3])
elif command == "menu":
    result = menu(sys.argv[2], sys.argv[3])
elif command == "click":
    result = click(sys.argv[2], sys.argv[3], int(sys.argv[4]))
else:
    sys.exit(__doc__)
print(json.dumps(result))
