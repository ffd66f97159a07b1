#!/usr/bin/env python3
"""Fills a Qt Linguist .ts file with the pseudo-language: every text lengthened by 40 %.

Each translation is the source text with its letters accented (so a text that skipped translation
stands out), wrapped in brackets and padded with "~" to 140 % of its length. Placeholders (%1, %L1,
%n, %Ln), line breaks and the characters around them stay as they are, so the texts still work.
Plural texts start from English's two forms (from ENGLISH.ts); date formats (their disambiguation
starts with "QLocale") stay as they are, since their letters are the format.

    pseudolanguage.py FILE.ts [ENGLISH.ts]
"""
import math
import re
import sys
import xml.etree.ElementTree as ET

ACCENTS = str.maketrans(
    "aeiouyAEIOUYcnsCNSz",
    "àéîöûÿÀÉÎÖÛŸçñšÇÑŠž",
)
PLACEHOLDER = re.compile(r"(%L?n|%L?\d+|\\n|\n)")


def lengthen(text: str) -> str:
    parts = PLACEHOLDER.split(text)
    out = "".join(part if PLACEHOLDER.fullmatch(part) else part.translate(ACCENTS) for part in parts)
    padding = max(0, math.ceil(len(text) * 1.4) - len(text) - 2)
    return "[" + out + "~" * padding + "]"


def english_forms(path: str) -> dict:
    forms = {}
    if path:
        for message in ET.parse(path).getroot().iter("message"):
            found = [f.text or "" for f in message.iter("numerusform")]
            if len(found) == 2:
                forms[message.findtext("source")] = found
    return forms


def main(path: str, english: str = "") -> None:
    plurals = english_forms(english)
    tree = ET.parse(path)
    root = tree.getroot()
    root.set("language", "en_XA")
    root.set("sourcelanguage", "en")
    for message in root.iter("message"):
        source = message.findtext("source") or ""
        translation = message.find("translation")
        if translation is None:
            translation = ET.SubElement(message, "translation")
        translation.attrib.pop("type", None)
        for child in list(translation):
            translation.remove(child)
        if message.get("numerus") == "yes":
            translation.text = None
            # English has two forms; both keep the count.
            for text in plurals.get(source, [source, source]):
                form = ET.SubElement(translation, "numerusform")
                form.text = lengthen(text)
        elif (message.findtext("comment") or "").startswith("QLocale"):
            translation.text = source
        else:
            translation.text = lengthen(source)
    tree.write(path, encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    main(*sys.argv[1:])
