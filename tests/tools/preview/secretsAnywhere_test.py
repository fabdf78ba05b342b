#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The kestrune authors
# SPDX-License-Identifier: MIT

"""A secret is hidden in a file of any ending and form, when its place, its name or the phone's cipher says that it is one."""

import json
import re
import resource
import shutil
import subprocess

import previewTool

USER, SYSTEM = "/config/user/user.ini", "/config/system/system.ini"
TABLE, LIST = "/phone/resource/kestrune.xml", "/phone/resource/encryptconfig.xml"
FACTORY = "/phone/factory/user/user.ini"
FIXED = "[Feature]\nRingbackTimeout=120\n"  # nothing for the start-up fix-ups to do
LOCKED = "[PhoneSetting]\nEnLock=1\n"
MASK = "\u2022" * 6
ENDINGS = (".ini", ".cfg", ".conf", ".dat", ".txt", ".INI", ".cnf", ".properties", ".xml", "")

# One is hidden wherever it is, the other at its own place only.
PLAIN = ("Enciph001kestrel", "4711")
BODY = ("MIIEinventedLine1of3", "Qm9zaW52ZW50ZWRMaW5lMg", "ab==")
BEGIN, END = "-----BEGIN RSA PRIVATE KEY-----", "-----END RSA PRIVATE KEY-----"


def table(*records):
    return "<t>" + "".join(f'<r srcFile="{file}" srcSec="A" srcKey="{key}" {more}/>' for file, key, more in records) + "</t>"


class SecretsAnywhere(previewTool.PreviewTest):
    def outputs(self, *arguments):
        """What is shown, and all outputs as one text."""
        shown = self.show("--reports", *arguments)
        self.assertEqual(shown.status, shown.expected_status, shown.errors)
        self.assertTrue(shown.preview["files"])
        return shown, shown.text + shown.html + json.dumps(shown.json, ensure_ascii=False)

    def enciphered(self, *texts):
        lines = "".join(f"k{number}={text}\n" for number, text in enumerate(texts))
        entries = "".join(f'<e file="{USER}" section="A" key="k{number}"/>' for number in range(len(texts)))
        image = self.phone({USER: FIXED + "[A]\n" + lines, FACTORY: LOCKED, LIST: f"<l>{entries}</l>"})
        previewTool.run("--save-phone", self.folder / "enciphered", image, "pwd")
        saved = (self.folder / "enciphered/config/user/user.ini").read_text()
        return [re.search(f"^k{number}=(.*)$", saved, re.MULTILINE)[1] for number in range(len(texts))]

    def rewrite(self, old, new, *more, modes=("all",)):
        """A run that writes other contents into files, by device path."""
        (self.folder / "new").mkdir(exist_ok=True)
        copies = ""
        for number, (path, content) in enumerate(new.items()):
            copies += f"cat >'{path}' <<'END-OF-FILE'\n{content}\nEND-OF-FILE\n"
        program = self.folder / "program"
        program.write_text("#!/bin/sh\n" + copies)
        program.chmod(0o755)
        return self.outputs("--program", program, *more, self.phone(old), *modes)

    def test_what_the_cipher_deciphers_is_a_secret(self):
        """Its place is in no list and its name says nothing; the record has no flag."""
        texts = self.enciphered(*PLAIN)
        for path in (USER, "/config/user/other.conf", "/config/other"):
            for moved in ("", 'dstKey="strMoved"'):
                with self.subTest(path=path, moved=moved):
                    image = self.phone({USER: FIXED + LOCKED, path: (FIXED + LOCKED if path == USER else "") +
                                        f"[A]\nstrBlob={texts[0]}\nstrBlip={texts[1]}\n",
                                        TABLE: table((path, "strBlob", moved), (path, "strBlip", moved.replace("Moved", "Also")))})
                    shown, outputs = self.outputs(image, "all")
                    for secret in (*texts, *PLAIN):
                        self.assertNotIn(secret, outputs)
                    change = shown.change(path, "A", "strMoved" if moved else "strBlob")
                    self.assertEqual(change["secret"], "added, plain" if moved else "same, now plain")
                    self.assertIn("KP012", shown.rules())

    def test_an_enciphered_value_is_hidden_in_xml_and_in_text(self):
        text, short = self.enciphered(*PLAIN)
        xml = '<a><b c="{}">{}</b></a>'
        for path, old, new in (("/config/x.xml", xml.format(text, short), xml.format(PLAIN[0], PLAIN[1])),
                               ("/config/x.txt", f"see {text}, {short}", f"see {PLAIN[0]}, none")):
            with self.subTest(path):
                _, outputs = self.rewrite({path: old}, {path: new})
                for secret in (text, short, *PLAIN):
                    self.assertNotIn(secret, outputs)

    def test_a_new_value_at_the_place_of_an_enciphered_one_is_a_secret(self):
        for path, form in (("/config/x.xml", '<a><b c="{}"/></a>'), ("/config/x.ini", "[A]\nc={}\n"),
                           ("/config/x.xml", '<a><b name="{}"/></a>')):
            with self.subTest(form):
                text = self.enciphered(PLAIN[0])[0]
                shutil.rmtree(self.folder / "enciphered")
                _, outputs = self.rewrite({path: form.format(text), USER: "[A]\nd=none\n"},
                                          {path: form.format("heron-nest"), USER: "[A]\nd=xheron-nest\n"})
                self.assertNotIn("heron", outputs)

    def test_the_entry_list_counts_for_files_of_any_ending(self):
        for ending in ENDINGS:
            with self.subTest(ending):
                path = "/config/user/secure" + ending
                image = self.phone({USER: FIXED, path: "[A]\nstrBlob=Qx0001zebra\nand words\n", FACTORY: LOCKED,
                                    LIST: f'<l><e file="{path}" section="A" key="strBlob"/></l>'})
                shown, outputs = self.outputs(image, "pwd")
                self.assertNotIn("zebra", outputs)
                self.assertEqual(shown.change(path, "A", "strBlob")["secret"], "same, now enciphered")

    def test_a_flagged_record_counts_for_files_of_any_ending(self):
        for ending in ENDINGS:
            with self.subTest(ending):
                path = "/config/user/secure" + ending
                image = self.phone({USER: FIXED, path: "[A]\nstrBlob=Qx0001zebra\n[B]\nstrNew=q~7\nand words\n",
                                    TABLE: table((path, "strBlob", 'dstSec="B" dstKey="strNew" dstEncrypt="1"'))})
                shown, outputs = self.outputs(image, "dev")
                self.assertIsNone(re.search("zebra|q~7", outputs))
                self.assertEqual(shown.change(path, "B", "strNew")["secret"], "changed, plain")

    def test_the_files_of_a_record_are_configuration_files(self):
        """Whatever they look like: both hold lines that no configuration file has."""
        source, destination = "/config/from", "/config/to"
        image = self.phone({USER: FIXED, source: "[A]\na=7\nand words\n", destination: "words\n",
                            TABLE: table((source, "a", f'dstFile="{destination}"'), (source, "a", 'dstKey="b"'))})
        shown, _ = self.outputs(image, "dev")
        self.assertEqual([shown.change(path, "A", key)["after"] for path, key in ((source, "b"), (destination, "a"))],
                         ["7", "7"])

    def test_what_is_copied_to_or_from_a_secret_place_is_a_secret(self):
        image = self.phone({USER: FIXED + "[A]\na=q~7\nb=\nc=\nd=\n", LIST: f'<l><e file="{USER}" section="A" key="c"/></l>',
                            TABLE: table((USER, "a", 'dstKey="b"'), (USER, "b", 'dstKey="c"'), (USER, "c", 'dstKey="d"'))})
        shown, outputs = self.outputs(image, "dev")
        self.assertNotIn("q~7", outputs)
        self.assertEqual([shown.change(USER, "A", key)["after"] for key in "bcd"], [MASK] * 3)

    def test_a_file_that_nothing_uses_is_what_it_looks_like(self):
        ini, text = "[A]\n; c\na={}\n", "[A]\na={}\nand words\n"
        for path, content, kind in (("/config/a", ini, "ini"), ("/config/a.xml", ini, "ini"), ("/config/a.ini", text, "text"),
                                    ("/config/a.ini", " <a>{}</a>", "xml"), ("/config/a.cfg", "a={}\n", "text")):
            with self.subTest(path=path, content=content):
                shown, _ = self.rewrite({path: content.format(1)}, {path: content.format(2)})
                self.assertEqual(shown.file(path)["format"], kind)

    def test_private_keys_on_one_line(self):
        for glue in ("\\n", " ", "&#10;"):
            key = glue.join((BEGIN, *BODY, END))
            for path, form in (("/config/x.ini", "[A]\nstrCert={}\nn={}\n"), ("/config/x.xml", '<a cert="{}" n="{}"/>'),
                               ("/config/y.xml", "<a><cert>{}</cert><n>{}</n></a>"), ("/config/x.txt", "cert: {} {}\n"),
                               ("/config/bad.xml", '<a cert="{}" n="{}"')):
                with self.subTest(glue=glue, path=path, form=form):
                    shown, outputs = self.rewrite({path: form.format("none", 1)}, {path: form.format(key, 2)})
                    for part in BODY:
                        self.assertNotIn(part, outputs)
                    self.assertIn("BEGIN RSA PRIVATE KEY", outputs)

    def test_secrets_of_six_bytes_are_hidden_inside_of_words(self):
        for secret in ("x~9k4z", "kestrl8", "Zebra-77"):
            with self.subTest(secret):
                url = f"http://h/x{secret}y/{secret}"
                shown, outputs = self.rewrite({USER: f"[A]\nstrPassword={secret}\nstrUrl=none\n"},
                                              {USER: f"[A]\nstrPassword={secret}\nstrUrl={url}\n"})
                self.assertNotIn(secret, outputs)
                self.assertEqual(shown.change(USER, "A", "strUrl")["after"], f"http://h/x{MASK}y/{MASK}")

    def test_ordinary_words_stay_though_secrets_equal_them(self):
        values = "strPassword=admin\nstrPin=2100\nstrLong=administrator\n"
        other = "strLoginName={0}admin\nnExt={0}2100\nstrRole=administrator{0}\n"
        entries = f'<l><e file="{USER}" section="A" key="strLong" default="administrator"/></l>'
        shown, _ = self.rewrite({USER: "[A]\n" + values + other.format("x"), LIST: entries},
                                {USER: "[A]\n" + values + other.format("")})
        self.assertEqual([shown.change(USER, "A", key)["after"] for key in ("strLoginName", "nExt", "strRole")],
                         ["admin", "2100", "administrator"])

    def test_reports_hide_them_though(self):
        image = self.phone({USER: FIXED + "[A]\nstrPassword=admin\nstrName=admin\n",
                            TABLE: table((USER, "strName", 'dstKey="strOther"'))})
        shown, _ = self.outputs(image, "dev")
        self.assertIn(f"src value:{MASK}\n", shown.text)
        self.assertEqual(shown.change(USER, "A", "strOther")["after"], "admin")

    def test_names_hide_known_secrets(self):
        path = "/config/plover-nest.d/plover-nest"
        shown, outputs = self.rewrite(
            {USER: "[A]\nstrPassword=plover-nest\n", path: "[A]\na=1\n", "/config/x.xml": "<a/>"},
            {USER: "[A]\nstrPassword=plover-nest\n[x plover-nest]\nxplover-nest=1\n", path: "[A]\na=2\n",
             "/config/x.xml": '<a><plover-nest><plover-nest b="1"/></plover-nest></a>'})
        self.assertNotIn("plover", outputs)
        self.assertEqual(shown.change(USER, f"x {MASK}", f"x{MASK}")["after"], "1")
        self.assertIsNotNone(shown.file(f"/config/{MASK}.d/{MASK}"))

    def test_names_of_the_firmware_stay(self):
        image = self.phone({USER: FIXED + "[System]\nstrPassword=System\nstrUserPassword=config\nstrSipPassword=strMoved\na=1\n",
                            TABLE: f'<t><r srcFile="{USER}" srcSec="System" srcKey="a" dstKey="strMoved"/></t>'})
        shown, _ = self.outputs(image, "dev")
        self.assertEqual(shown.change(USER, "System", "strMoved")["after"], "1")

    def test_text_lines_that_name_a_secret(self):
        lines = ('pwd="ab\\"REST-{}"', "password = first-{} \\\n  REST-{}", "password REST-{}", "user bob pass REST-{}",
                 "Authorization: Bearer REST-{}", "; secret: REST-{}", '{{"token": "a\\"REST-{}"}}')
        for line in lines:
            with self.subTest(line):
                shown, outputs = self.rewrite({"/config/notes": "one\n" + line.format(1, 1)},
                                              {"/config/notes": "one\n" + line.format(2, 2)})
                self.assertNotIn("REST", outputs)
                self.assertTrue(shown.file("/config/notes")["diff"])

    def test_names_of_elements_and_attributes(self):
        old, new = (f'<a><UnlockPIN>{when}-1</UnlockPIN><b pin="{when}-2" label="x{when}"/><c><password><d>{when}-3</d></password>'
                    f'</c><e name="strPassword" value="{when}-4" note="n{when}"/><f key="Token">{when}-5</f>'
                    f'<PinLength max="{number}"/></a>' for when, number in (("old", 4), ("new", 8)))
        shown, _ = self.rewrite({"/config/x.xml": old}, {"/config/x.xml": new})
        changes = shown.file("/config/x.xml")["changes"]
        self.assertEqual({change["group"] + " " + change["name"]: "secret" in change for change in changes}, {
            "a/UnlockPIN[1] (text)": True, "a/b[1] pin": True, "a/b[1] label": False, "a/c[1]/password[1]/d[1] (text)": True,
            'a/e["strPassword"] value': True, 'a/e["strPassword"] note': False, "a/f[1] (text)": True, "a/PinLength[1] max": False})

    def test_a_short_secret_in_the_diff_of_an_xml_file(self):
        """Its name is the value of another attribute."""
        old = '<a><e name="strPin" value="4711"/></a>'
        shown, outputs = self.rewrite({"/config/x.xml": old}, {"/config/x.xml": old + "<!-- c -->"})
        self.assertTrue(shown.file("/config/x.xml")["diff"])
        self.assertNotIn("4711", outputs)

    def test_a_secret_that_becomes_a_switch(self):
        shown, outputs = self.rewrite({USER: "[A]\nbMenuPassword=q~7\n"}, {USER: "[A]\nbMenuPassword=1\n"})
        self.assertNotIn("q~7", outputs)
        self.assertEqual(shown.change(USER, "A", "bMenuPassword")["secret"], "changed, plain")

    def test_a_name_that_says_length_shows_a_length_only(self):
        old = "[A]\nnPinLength=4\nbMenuPassword=0\nstrPasswordMode=\n"
        shown, outputs = self.rewrite({USER: old}, {USER: "[A]\nnPinLength=8\nbMenuPassword=plover\nstrPasswordMode=md5\n"})
        self.assertEqual([shown.change(USER, "A", key)["after"] for key in ("nPinLength", "bMenuPassword", "strPasswordMode")],
                         ["8", MASK, "md5"])

    def test_a_large_xml_file_takes_little_memory(self):
        """198 levels with 250 attributes each, 4 MiB; and long names around many elements. One value changes."""
        attributes = "".join(f' a{number}="{number:05d}"' for number in range(250))
        attributes = f"<e{attributes}>" * 198 + "</e>" * 198
        names = [f"n{number}".ljust(1000, "x") for number in range(190)]
        paths = "".join(f"<{name}>" for name in names) + '<a b="1"/>' * 20000 + "".join(f"</{name}>" for name in reversed(names))
        for inside, kind in ((attributes * ((4 << 20) // len(attributes)), "changes"), (paths, "diff")):
            with self.subTest(kind):
                program = self.folder / "program"
                program.write_text("#!/bin/sh\nsed -i \"s/n='old'/n='new'/\" /config/data/deep.xml\n")
                program.chmod(0o755)
                image = self.phone({"/config/data/deep.xml": f"<r><first n='old'/>\n{inside}\n</r>"})
                result = subprocess.run(
                    [previewTool.PREVIEW, "--json", "-", "--program", program, image, "all"],
                    capture_output=True, text=True, check=False, timeout=60,
                    preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30)))
                self.assertEqual(result.returncode, previewTool.CARE, result.stderr + result.stdout[:500])
                file = json.loads(result.stdout)["previews"][0]["files"][0]
                self.assertIn(kind, file)
                if kind == "changes":
                    self.assertEqual([(change["group"], change["name"], change["after"]) for change in file["changes"]],
                                     [("r/first[1]", "n", "new")])


if __name__ == "__main__":
    previewTool.main()
