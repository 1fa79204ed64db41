#!/usr/bin/env python3
"""The main window as a screen reader sees it over AT-SPI.

Run inside a private session bus and a virtual display (CTest does:
xvfb-run -a dbus-run-session -- python3 test_window_atspi.py ...), with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 so that Qt offers its tree.

Usage: test_window_atspi.py A11YWINDOW CONVERTER_FOLDER WORK_FOLDER

Starts the window program, reads its tree from the accessibility registry
and checks names, descriptions, roles and label relations; then presses the
pickers and "Convertir" through their AT-SPI actions, as a reader's user
would, and waits for the outcome to be announced on the status bar.
"""

import os
import subprocess
import sys
import unittest
import warnings

import pyatspi

from atspiwalk import pump, walk

# The registry client names some calls it makes itself as deprecated.
warnings.filterwarnings("ignore", category=DeprecationWarning)

APP_NAME = "velmora-a11y-window"
SOURCES = 12
SPINNER = "Por favor Espere..."


def targets(node, relation_type):
    found = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == relation_type:
            found += [relation.getTarget(i) for i in range(relation.getNTargets())]
    return found


class WindowOverAtSpi(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        program, converter, work = sys.argv[1:4]
        cls.destination = os.path.join(work, "out")
        os.makedirs(cls.destination, exist_ok=True)
        cls.sources = []
        for number in range(1, SOURCES + 1):
            path = os.path.join(work, "clip%d.wav" % number)
            with open(path, "w") as clip:
                clip.write("not really a clip")
            cls.sources.append(path)
        cls.window = subprocess.Popen([program, converter, cls.destination] + cls.sources)
        cls.app = None

        def found():
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == APP_NAME and app.childCount > 0:
                    cls.app = app
                    return True
            return False

        if not pump(found):
            cls.window.kill()
            raise AssertionError("the window never appeared in the accessibility registry")

    @classmethod
    def tearDownClass(cls):
        cls.window.terminate()
        cls.window.wait()

    def nodes(self):
        return list(walk(self.app))

    def one(self, role, name):
        matches = [n for n in self.nodes() if n.getRole() == role and n.name == name]
        self.assertEqual(len(matches), 1, "%s named %r: %d found" % (role, name, len(matches)))
        return matches[0]

    def test_1_names_and_descriptions(self):
        cases = [
            ("Elegir archivo", "Elegir archivo de origen"),
            ("Elegir carpeta", "Elegir carpeta de destino"),
            ("Convertir", ""),
        ]
        for name, description in cases:
            with self.subTest(name=name):
                button = self.one(pyatspi.ROLE_PUSH_BUTTON, name)
                self.assertEqual(button.description, description)
                self.assertIn("Press", [button.queryAction().getName(i)
                                        for i in range(button.queryAction().nActions)])
        # Nothing that takes the focus is called "...".
        for node in self.nodes():
            if node.getState().contains(pyatspi.STATE_FOCUSABLE):
                self.assertNotEqual(node.name, "...", node)

    def test_2_label_relations(self):
        for label_text, role in [("Formato", pyatspi.ROLE_COMBO_BOX), ("Muestras", pyatspi.ROLE_COMBO_BOX),
                                 ("Canales", None)]:
            with self.subTest(label=label_text):
                labelled = [n for n in self.nodes()
                            if any(t.name == label_text for t in targets(n, pyatspi.RELATION_LABELLED_BY))]
                self.assertEqual(len(labelled), 1)
                if role is not None:
                    self.assertEqual(labelled[0].getRole(), role)
        # The pair is inside the group "Canales" and the label says so too.
        group = [n for n in self.nodes()
                 if any(t.name == "Canales" for t in targets(n, pyatspi.RELATION_LABELLED_BY))][0]
        self.assertEqual(group.name, "Canales")
        self.assertEqual(sorted(c.name for c in group), ["Mono", "Stereo"])
        self.assertTrue(all(c.getRole() == pyatspi.ROLE_RADIO_BUTTON for c in group))
        label = self.one(pyatspi.ROLE_LABEL, "Canales")
        self.assertEqual([t.name for t in targets(label, pyatspi.RELATION_LABEL_FOR)], ["Canales"])

    def test_3_pickers_and_the_outcome_announced(self):
        status = [n for n in self.nodes() if n.getRole() == pyatspi.ROLE_STATUS_BAR]
        self.assertEqual(len(status), 1)
        status = status[0]
        heard = []

        def listen(event):
            # Qt's event carries the object; its name is read as the event
            # arrives, as a reader would.
            if event.source == status:
                heard.append(event.source.name)

        pyatspi.Registry.registerEventListener(listen, "object:property-change:accessible-name")
        try:
            source_box = [n for n in self.nodes() if n.name == "Archivo" and n.getRole() == pyatspi.ROLE_TEXT][0]
            self.one(pyatspi.ROLE_PUSH_BUTTON, "Elegir archivo").queryAction().doAction(0)
            self.assertTrue(pump(lambda: source_box.description != ""))
            self.assertEqual(source_box.description,
                             "clip1.wav, clip2.wav, clip3.wav, clip4.wav, clip5.wav y %d más" % (SOURCES - 5))

            self.one(pyatspi.ROLE_PUSH_BUTTON, "Elegir carpeta").queryAction().doAction(0)
            folder_box = [n for n in self.nodes()
                          if n.name == "Carpeta Destino" and n.getRole() == pyatspi.ROLE_TEXT][0]
            self.assertTrue(pump(lambda: folder_box.queryText().getText(0, -1) != ""))

            heard.clear()
            self.one(pyatspi.ROLE_PUSH_BUTTON, "Convertir").queryAction().doAction(0)
            # Every file fails with the failing converter; the summary is the
            # outcome, and it is heard without the focus going near it.
            self.assertTrue(pump(lambda: any("con error" in name for name in heard)), heard)
            self.assertIn("12 con error", status.name)
            self.assertNotIn(SPINNER + "-", heard)
        finally:
            pyatspi.Registry.deregisterEventListener(listen, "object:property-change:accessible-name")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
