#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The kestrune authors
# SPDX-License-Identifier: MIT

"""Three hundred secrets that were planted in twenty phones are in no output of a fleet, unless --reveal-secrets is given."""

import os
import re

import fleetPhones
import previewTool
import secrets_test
from fleetPhones import ACCOUNT, FACTORY, LIST, SYSTEM, TABLE, USER

PHONES = 20
NAMES = ("strPassword", "UnlockPIN", "AuthToken", "wifi_psk")
XML = "/config/data/remotebook.xml"


class Planter(secrets_test.Planter):
    """Hands out secrets that a name or a path may contain, too."""

    def next(self, one_line=True):
        self.secrets.append(f"Zq{len(self.secrets):03d}-heron")
        return self.secrets[-1]


def firmware_files(flag):
    records = [fleetPhones.record(("Gamma", f"strOld{n}"), ("Moved", f"k{n}"), into=SYSTEM, flag=flag) for n in range(3)]
    records += [fleetPhones.record(("Delta", "strPwd"), ("Plain", "kCarried")), fleetPhones.record(("Gone", "x"), ("Delta", "strEmpty"))]
    records += [fleetPhones.record(("Named", key), ("Copies", key)) for key in NAMES]
    return {TABLE: fleetPhones.table(records), FACTORY: "[PhoneSetting]\nEnLock=1\n",
            LIST: f'<l><e file="{USER}" section="Alpha" key="strListed"/><e perAccount="true" section="account" key="Quiet"/></l>',
            "/phone/factory/certs/pwcipher.key": secrets_test.KEY_DIGITS + "\n"}


def plant(planter, number):
    """The files of one phone: secrets as values, in addresses, in names of records, sections and files, and in what is lost."""
    hidden = planter.next()
    values = lambda keys: "".join(f"{key}={planter.next()}\n" for key in keys)
    return {
        USER: f"[PhoneSetting]\nEnLock={number % 2}\n[Feature]\nRingbackTimeout=120\n[Alpha]\n" + values(["strListed"])
              + "[Gamma]\n" + values(f"strOld{n}" for n in range(3)) + "[Delta]\n" + values(["strPwd"]) + "[Named]\n"
              + values(NAMES) + f"[Forgotten]\nstrUrl=http://u:{hidden}@host.example.com/\nstr{hidden}=1\nstrPassword2={hidden}\n"
              + f"[Section {hidden}]\nnForgotten=1\n",
        SYSTEM: "[Net]\n" + values(["strWlanPassword", "UserSecret"]) + f"strNote={hidden}\n",
        ACCOUNT.format(number % 16): "[account]\nEnable=1\n" + values(["Quiet", "Password"]),
        XML: f'<RemotePhoneBook><item name="{hidden}" url="http://b.example.com/{hidden}" password="{planter.next()}"/>'
             f'<item name="{hidden} two" PIN="{planter.next()}">{hidden}</item></RemotePhoneBook>',
        f"/config/certs/phoneca/{hidden}.pem": "",
    }


class FleetSecrets(previewTool.PreviewTest):
    def setUp(self):
        super().setUp()
        self.planter = Planter()
        self.images = [fleetPhones.make(self.folder / f"phone{number}", plant(self.planter, number)) for number in range(PHONES)]
        self.firmware = [fleetPhones.make(self.folder / f"firmware{number}", firmware_files(flag))
                         for number, flag in enumerate(("true", "false"))]
        self.out = self.folder / "out"
        self.out.mkdir()

    def forms(self):
        """The secrets, and what phones have in their place after a run."""
        forms = set(self.planter.secrets)
        root = fleetPhones.install(self.images[0], self.firmware[0], self.folder / "copy")
        for path, content in fleetPhones.run_program(root).items():
            if fleetPhones.is_ini(path):
                forms |= {value for value in fleetPhones.keys_of(content).values() if re.fullmatch("[A-Za-z0-9+/]{23,}", value)}
        self.assertGreater(len(forms), len(set(self.planter.secrets)))
        return forms

    def run_on_terminal(self, *arguments):
        status, output = previewTool.run_on_terminal(*arguments, environment=os.environ | {"TERM": "xterm"})
        self.assertLess(status, previewTool.NOT_DONE, output)
        return output

    def outputs(self, *options):
        """Every output of previews, a merge and a difference, by name."""
        file = lambda name: self.out / name
        documents = lambda name: ("--json", file(f"{name}.json"), "--html", file(f"{name}.html"))
        half = PHONES // 2
        texts = {}
        for name, part in (("part0", [*self.images[:half], self.folder / "none"]), ("part1", self.images[half:])):
            texts[name] = self.run_on_terminal("--jsonl", file(name), *documents(name), "--pages", file("pages"), "--reports",
                                               *options, "--firmware", self.firmware[0], *part, "all")
        texts["merge"] = self.run_on_terminal("merge", file("part0"), file("part1"), *documents("merged"))
        texts["diff"] = self.run_on_terminal("diff", "--jsonl", file("diff"), *documents("diff"), "--pages", file("diffpages"), *options,
                                             "--firmware", self.firmware[0], "--firmware", self.firmware[1], *self.images[:6], "all")
        texts |= {"in " + str(path.relative_to(self.out)): path.read_text() for path in self.out.rglob("*") if path.is_file()}
        return texts | {"names": " ".join(map(str, self.out.rglob("*")))}

    def test_no_output_has_one(self):
        self.assertGreaterEqual(len(self.planter.secrets), 300)
        forms = self.forms()
        texts = self.outputs()
        self.assertGreater(len(texts), PHONES + 15)
        for name, text in texts.items():
            self.assertEqual({form for form in forms for spelling in secrets_test.spellings(form) if spelling in text}, set(), name)

    def test_they_are_there_when_asked_for(self):
        """Proves that the search above finds what the outputs have."""
        text = "\n".join(self.outputs("--reveal-secrets").values())
        found = {secret for secret in self.planter.secrets if secret in text}
        print(f"{len(found)} of {len(self.planter.secrets)} planted secrets are there with --reveal-secrets")
        self.assertGreater(len(found), 190)


if __name__ == "__main__":
    previewTool.main()
