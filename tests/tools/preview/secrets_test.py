#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The kestrune authors
# SPDX-License-Identifier: MIT

"""Two hundred secrets of many shapes, planted in a phone, are found in no output, in whatever form the run leaves them."""

import itertools
import json
import re
import xml.sax.saxutils

import phones
import previewTool

PLANTED = 200
LOCKS = list(itertools.product((0, 1), (0, 1)))
MODES = [("all",), ("dev",), ("pwd",), ("1", "2")]

SHAPES = [
    "Zq%03dx",                                 # short
    "4%03d91",                                 # a PIN
    "Swallow-%03d nest & <barn> \"door\" 'x'", # what XML escapes
    "p=%03d;a#b=c=",                           # what an INI file could take for something else
    "?Heron%03d?",                             # marks
    "kingfisher%03d" * 5,                      # long
    "x%03dLong-" * 13,                         # too long to encipher
    "y%03dLonger-" * 20,                       # longer than the cipher's buffer
    "Dohle\u00e4\u00f6%03d",                   # outside of 7 bits
    "0f%03d" * 16,                             # hexadecimal
    "Zaunk\u00f6nig %03d\\n%%s$(x)`y`",        # what a format or a shell would read
    "//u:%03d@host.example.com/",              # a part of an address
    "{\"k%03d\": [1]}",                        # what JSON escapes
]

LISTED = [("Alpha", f"strListed{n}") for n in range(12)]        # in the entry list; the names say nothing
PER_ACCOUNT = [("account", f"Quiet{n}") for n in range(3)]      # the same, per account
FLAGGED = [("Beta", f"strFlag{n}") for n in range(20)]          # records with an encrypt flag, in place
MOVED = [("Gamma", f"strOld{n}") for n in range(20)]            # records that carry one elsewhere
CARRIED = [("Delta", f"strPwd{n}") for n in range(12)]          # carried without a flag, by the name of their source
NAMED = ["Password", "strWlanPassword", "UserSecret", "AuthToken", "UnlockPIN", "wifi_psk", "strPwd", "api_key",
         "VpnPassphrase", "simPuk", "MailPass", "SharedKey", "unlock_pin", "Cryptosecret_2"]

USER, SYSTEM = "/config/user/user.ini", "/config/system/system.ini"
TABLE, LIST = "/phone/resource/kestrune.xml", "/phone/resource/encryptconfig.xml"
KEY = "/phone/factory/certs/pwcipher.key"
MASK = "\u2022" * 6
KEY_DIGITS = "".join(f"{(37 * n + 11) % 256:02x}" for n in range(64))
# The lines "plover-1", "The file [plover-2" and "p~3", enciphered with that key.
BROKEN = "l5D78w3TtWW8cRCz6Bs24OpuF51BAVBfoXFf7kKzr5CLABHkHA4girxxlQZnXh4"


class Planter:
    """Hands out secrets, each one of a kind."""

    def __init__(self):
        self.secrets = []

    def next(self, one_line=True):
        number = len(self.secrets)
        secret = SHAPES[number % len(SHAPES)].replace("%03d", f"{number:03d}").replace("%%", "%")
        self.secrets.append(secret)
        return secret

    def lines(self, keys):
        return "".join(f"{key}={self.next()}\n" for key in keys)


def quoted(text):
    return xml.sax.saxutils.quoteattr(text)


def table():
    records = [f'<r srcFile="{USER}" srcSec="{section}" srcKey="{key}" {flag}/>'
               for number, (section, key) in enumerate(FLAGGED)
               for flag in [("srcEncrypt", "dstEncrypt")[number % 2] + '="' + ("true", "false", "yes")[number % 3] + '"']]
    records += [f'<r srcFile="{USER}" srcSec="{section}" srcKey="{key}" dstFile="{SYSTEM}" dstSec="Moved" dstKey="k{number}"'
                f' dstEncrypt="{("true", "false")[number % 2]}"/>' for number, (section, key) in enumerate(MOVED)]
    records += [f'<r srcFile="{USER}" srcSec="{section}" srcKey="{key}" dstSec="Plain" dstKey="k{number}"/>'
                for number, (section, key) in enumerate(CARRIED)]
    records += [f'<r srcFile="{USER}" srcSec="Named" srcKey="{key}" dstSec="Copies" dstKey="n{number}"/>'
                for number, key in enumerate(NAMED)]
    records += [f'<r srcFile="/config/user/voip/sipAccount{account}.cfg" srcSec="account" srcKey="{key}"'
                f' dstFile="{SYSTEM}" dstSec="Copies" dstKey="a{account}{number}"/>'
                for account in range(6) for number, key in enumerate(NAMED[:7])]
    return "<t>" + "".join(records) + "</t>"


def entry_list(planter):
    entries = [f'<e file="{USER}" section="{section}" key="{key}"/>' for section, key in LISTED]
    entries += [f'<e perAccount="true" section="{section}" key="{key}"/>' for section, key in PER_ACCOUNT]
    entries += [f'<e file="{USER}" section="Default" key="strMissing{n}" default={quoted(planter.next())}/>' for n in range(4)]
    entries += [f'<e file="{SYSTEM}" section="Moved" key="k{n}"/>' for n in range(0, len(MOVED), 3)]
    return "<l>" + "".join(entries) + "</l>"


def door_phones(planter):
    items = "".join(f"<item title=\"d{n}\"><DisplayName>Door {n}</DisplayName>"
                    f"<UnlockPIN>{xml.sax.saxutils.escape(planter.next())}</UnlockPIN></item>" for n in range(10))
    return f"<DoorPhone>{items}</DoorPhone>"


def remote_books(planter):
    items = "".join(f"<item name=\"b{n}\" url=\"http://books.example.com/{n}\" password={quoted(planter.next())}/>"
                    for n in range(4))
    return f"<RemotePhoneBook>{items}</RemotePhoneBook>"


def account(planter, number):
    quiet = planter.lines(key for _, key in PER_ACCOUNT)
    named = planter.lines(NAMED[:7])
    direct = "directip=1\n" if number == 4 else ""
    return f"; old: ;Password={planter.next()}\n[account]\nEnable=1\n{direct}{quiet}{named}"


def plant(planter, user_lock, factory_lock):
    """The files of the phone."""
    section = lambda name, keys: f"\n[{name}]\n" + planter.lines(keys)
    user = f"[PhoneSetting]\nEnLock={user_lock}\n"
    for places in (LISTED, FLAGGED, MOVED, CARRIED):
        user += section(places[0][0], [key for _, key in places])
    user += section("Named", NAMED)
    files = {
        USER: user,
        SYSTEM: "[System]\nnPort=1\n" + section("Net", NAMED) + section("Moved", ["k1", "k4"]),
        "/phone/factory/user/user.ini": f"[PhoneSetting]\nEnLock={factory_lock}\n[Sync]\nSyncCfgByVersion=1\n",
        LIST: entry_list(planter),
        TABLE: table(),
        KEY: KEY_DIGITS + "\n",
        "/config/data/doorphonedata.xml": door_phones(planter),
        "/config/data/remotebook.xml": remote_books(planter),
        "/config/data/notes.txt": "".join(f"{name}: {planter.next()}\n" for name in NAMED[:5]),
        "/phone/factory/certs/phoneca/own.pem":
            "-----BEGIN PRIVATE KEY-----\nMIIinvented" + planter.next() + "\n-----END PRIVATE KEY-----\n",
        "/config/certs/phoneca/other.pem": "-----BEGIN CERTIFICATE-----\ninvented\n-----END CERTIFICATE-----\n",
    }
    files |= {f"/config/user/voip/sipAccount{n}.cfg": account(planter, n) for n in range(6)}
    while len(planter.secrets) < PLANTED:
        files[SYSTEM] += planter.lines([f"strPassword{len(planter.secrets)}"])
    planter.secrets.append(KEY_DIGITS)
    return files


def forms_on(root, planter):
    """The secrets, and the values of every key that was given one, in whatever form a run has left them there."""
    forms = set(planter.secrets) | {secret[:159] for secret in planter.secrets}
    forms |= {part for secret in planter.secrets if len(secret) >= 40 for part in (secret[:20], secret[-20:])}
    for entry in phones.files_of(root).values():
        text = entry.content.decode()
        forms |= {value for value in re.findall(r"=([A-Za-z0-9+/]{23,})$", text, re.MULTILINE)}
    return forms


def spellings(form):
    """As JSON, HTML and XML would write it."""
    return {form, json.dumps(form)[1:-1], json.dumps(form, ensure_ascii=False)[1:-1], xml.sax.saxutils.escape(form),
            xml.sax.saxutils.escape(form, {'"': "&quot;", "'": "&#39;"}), xml.sax.saxutils.escape(form, {'"': "&quot;"})}


class Secrets(previewTool.PreviewTest):
    def check(self, modes, locks):
        planter = Planter()
        image = self.phone(plant(planter, *locks))
        self.assertGreaterEqual(len(set(planter.secrets)), PLANTED)
        shown = self.show("--reports", "--color", "always", "--save-phone", self.folder / "after", image, *modes)
        self.assertEqual(shown.status, shown.expected_status, shown.errors + shown.text[:500])
        self.assertTrue(shown.preview["files"])
        forms = forms_on(self.folder / "after", planter)
        previewTool.shutil.rmtree(self.folder / "after")
        outputs = {"text": shown.text, "errors": shown.errors, "html": shown.html,
                   "json": (self.folder / "preview.json").read_text()}
        for name, output in outputs.items():
            found = {form for form in forms for spelling in spellings(form) if spelling in output}
            self.assertEqual(found, set(), f"in {name}")

    def test_no_output_holds_one(self):
        for modes, locks in itertools.product(MODES, LOCKS):
            with self.subTest(modes=modes, locks=locks):
                self.check(modes, locks)

    def test_they_are_there_when_asked_for(self):
        """Proves that the search above finds what is there: what no mode touches is in no output anyway."""
        found = set()
        for modes, locks in itertools.product(MODES, LOCKS):
            planter = Planter()
            shown = self.show("--reports", "--reveal-secrets", self.phone(plant(planter, *locks)), *modes)
            found |= {secret for secret in planter.secrets if any(form in shown.text for form in spellings(secret))}
        print(f"{len(found)} of {len(planter.secrets)} planted secrets come to light with --reveal-secrets")
        self.assertGreater(len(found), 140)

    def test_a_hidden_change_still_tells_what_became_of_it(self):
        planter = Planter()
        shown = self.show(self.phone(plant(planter, 0, 1)), "all")
        self.assertEqual(shown.change(USER, "Alpha", "strListed0")["secret"], "same, now enciphered")
        self.assertEqual(shown.change(USER, "Alpha", "strListed0")["before"], MASK)
        shown = self.show(self.phone(plant(Planter(), 0, 1)), "pwd", "all")
        self.assertIn("KP003", shown.rules())

    def outputs(self, *arguments):
        shown = self.show("--reports", *arguments)
        return shown, shown.text + shown.html + (self.folder / "preview.json").read_text()

    def test_a_secret_is_hidden_where_it_turns_up_elsewhere(self):
        image = self.phone({USER: "[A]\nstrPassword=plover-nest\nstrUrl=http://u:plover-nest@example.com/nest\n",
                            TABLE: f'<t><r srcFile="{USER}" srcSec="A" srcKey="strUrl" dstKey="strBook"/></t>'})
        shown, outputs = self.outputs(image, "dev")
        self.assertNotIn("plover", outputs)
        self.assertEqual(shown.change(USER, "A", "strBook")["after"], f"http://u:{MASK}@example.com/nest")
        self.assertIn(f"src value:http://u:{MASK}@example.com/nest", shown.text)

    def test_the_shortest_secrets_are_hidden_in_their_reports(self):
        image = self.phone({USER: "[A]\nstrPin=q~7\nstrOther=z~9\n", TABLE:
                            f'<t><r srcFile="{USER}" srcSec="A" srcKey="strPin" dstKey="strCode"/>'
                            f'<r srcFile="{USER}" srcSec="A" srcKey="strOther" dstKey="strMore" dstEncrypt="1"/></t>'})
        shown, outputs = self.outputs(image, "dev")
        self.assertIsNone(re.search("q~7|z~9", outputs))
        self.assertIn(f"A strCode value:{MASK} bThisKeyEncrypt:0", shown.text)

    def test_reports_of_any_other_form_hide_them_as_well(self):
        program = self.folder / "program"
        program.write_text("#!/bin/sh\necho 'said plover-nest'\necho 'etlTrace 3: heard plover-nest' >&2\n"
                           "echo 'etlTrace 2: Encrypt:(x~1' >&2\n")
        program.chmod(0o755)
        shown, outputs = self.outputs("--program", program, self.phone({USER: "[A]\nstrPassword=plover-nest\n"}), "dev")
        self.assertIsNone(re.search("plover|x~1", outputs))
        self.assertIn(f"said {MASK}", shown.text)
        self.assertIn(f"heard {MASK}", shown.text)

    def test_a_name_that_breaks_its_report_gives_nothing_away(self):
        """What follows the break looks like a report that holds a path."""
        image = self.phone({USER: "[A]\nstrPin=q~7\nstrPassword=plover-nest\n", TABLE:
                            f'<t><r srcFile="{USER}" srcSec="A" srcKey="strPin" dstSec="B&#10;The file ["/>'
                            f'<r srcFile="{USER}" srcSec="A" srcKey="strPassword" dstKey="k&#10;app_log "/></t>'})
        shown, outputs = self.outputs(image, "dev")
        self.assertIsNone(re.search("plover|q~7", outputs))
        self.assertIn(f"The file [ strPin value:{MASK} bThisKeyEncrypt:0", shown.text)

    def test_a_secret_of_several_lines_gives_nothing_away(self):
        """Enciphered it stands on one line; the reports hold it as it is."""
        revealed = ""
        for modes, locks in itertools.product(MODES, LOCKS):
            with self.subTest(modes=modes, locks=locks):
                image = self.phone({
                    USER: f"[PhoneSetting]\nEnLock={locks[0]}\n[A]\nstrQuiet={BROKEN}\n",
                    "/phone/factory/user/user.ini": f"[PhoneSetting]\nEnLock={locks[1]}\n", KEY: KEY_DIGITS,
                    LIST: f'<l><e file="{USER}" section="A" key="strQuiet"/>'
                          f'<e file="{USER}" section="A" key="strNone" default="heron-1&#10;The file [heron-2&#10;h~3"/></l>',
                    TABLE: f'<t><r srcFile="{USER}" srcSec="A" srcKey="strQuiet" dstKey="strMore"/></t>'})
                _, outputs = self.outputs(image, *modes)
                self.assertIsNone(re.search("plover|p~3|heron|h~3", outputs))
                revealed += previewTool.run("--reports", "--reveal-secrets", image, *modes).stdout
        self.assertEqual(set(re.findall("plover-2|p~3|heron-2|h~3", revealed)), {"plover-2", "p~3", "heron-2", "h~3"})

    def test_names_and_paths_stay_readable(self):
        """Though a password is a word that they hold, too."""
        image = self.phone({USER: "[A]\nstrPassword=user\nstrOther=config\n", TABLE:
                            f'<t><r srcFile="{USER}" srcSec="A" srcKey="strPassword"/></t>'})
        shown, _ = self.outputs(image, "dev")
        self.assertIn(f"Translate dst: {USER} A strPassword value:{MASK} ", shown.text)


if __name__ == "__main__":
    previewTool.main()
