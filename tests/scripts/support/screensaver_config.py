# The screensaver's settings file against xscreensaver's own, for support/installed.sh:
#   screensaver_config.py HALVO_XML CONFIG_DIR
# HALVO_XML is halvo's <screensaver>, named halvo with a label and --root as its one command;
# where CONFIG_DIR holds xscreensaver's config files, it uses only the elements and attributes
# that theirs use. Prints what is wrong and exits 1, or prints nothing.
import glob
import os
import sys
import xml.etree.ElementTree as tree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import fail  # noqa: E402

if len(sys.argv) != 3:
    fail("usage: screensaver_config.py HALVO_XML CONFIG_DIR")
ours = tree.parse(sys.argv[1]).getroot()
if ours.tag != "screensaver" or ours.get("name") != "halvo" or not ours.get("_label"):
    fail("halvo.xml is no <screensaver name=\"halvo\" _label=...>")
if [c.get("arg") for c in ours.iter("command")] != ["--root"]:
    fail("halvo.xml's command is not --root")
theirs = glob.glob(sys.argv[2] + "/*.xml")
if theirs:  # xscreensaver installed: its files say what its settings reader knows
    known = {}
    for path in theirs:
        for element in tree.parse(path).iter():
            known.setdefault(element.tag, set()).update(element.keys())
    for element in ours.iter():
        if element.tag not in known:
            fail(f"halvo.xml has <{element.tag}>, which no xscreensaver config file has")
        unknown = set(element.keys()) - known[element.tag]
        if unknown:
            fail(f"halvo.xml's <{element.tag}> has {sorted(unknown)}, which xscreensaver's do not")
