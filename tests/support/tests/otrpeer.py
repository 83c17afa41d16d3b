#!/usr/bin/python3
"""An outside OTR peer on a pipe: one message a line on stdin and stdout (backslash and
line feed escaped). It answers every private message it decrypts with "echo: " and the text,
encrypted. Its key is read from a libotr key file.

Usage: otrpeer.py <key file> <own account> <peer account> [options]
  --query              send an OTR query first (the peer begins the key exchange)
  --smp-init SECRET    once private, begin a secret check with SECRET
  --smp-question TEXT  ask TEXT with it (else a shared secret)
  --smp-secret SECRET  answer the other side's secret check with SECRET
The outcome of a secret check is sent as the private message "smp: succeeded" or
"smp: failed"; a question received is sent back as "smp question: " and the text."""
import argparse
import re
import sys

from Cryptodome.Cipher import AES
from Cryptodome.PublicKey import DSA

import potr
import potr.compatcrypto.pycrypto as backend
from potr.utils import bytes_to_long, long_to_bytes


# Debian's python-potr calls the PyCrypto API of DSA and AES-CTR; map it to pycryptodome's.
def aesctr(key, counter=0):
    prefix = counter if isinstance(counter, int) else counter.prefix
    return AES.new(key, AES.MODE_CTR, nonce=long_to_bytes(prefix, 8), initial_value=0)


def dsa_sign(self, data):
    k = backend.randrange(2, self.priv.q)
    r, s = self.priv._sign(bytes_to_long(data), k)
    return long_to_bytes(r, 20) + long_to_bytes(s, 20)


def dsa_verify(self, data, sig):
    return self.pub._verify(bytes_to_long(data), (bytes_to_long(sig[:20]), bytes_to_long(sig[20:])))


backend.AESCTR = aesctr
potr.crypt.AESCTR = aesctr
backend.DSAKey.sign = dsa_sign
backend.DSAKey.verify = dsa_verify


def read_key(path, account):
    text = open(path).read()
    block = text[text.index('(name "%s")' % account):]
    numbers = {}
    for name in 'pqgyx':
        numbers[name] = int(re.search(r'\(%s #([0-9A-F]+)#\)' % name, block).group(1), 16)
    return backend.DSAKey((numbers['y'], numbers['g'], numbers['p'], numbers['q'], numbers['x']),
                          private=True)

POLICY = {'ALLOW_V1': False, 'ALLOW_V2': True, 'REQUIRE_ENCRYPTION': False, 'SEND_TAG': False,
          'WHITESPACE_START_AKE': False, 'ERROR_START_AKE': False}


def escape(data):
    return data.replace(b'\\', b'\\\\').replace(b'\n', b'\\n')


def unescape(line):
    out = bytearray()
    i = 0
    while i < len(line):
        c = line[i:i + 1]
        if c == b'\\' and i + 1 < len(line):
            i += 1
            c = b'\n' if line[i:i + 1] == b'n' else line[i:i + 1]
        out += c
        i += 1
    return bytes(out)


class Context(potr.context.Context):
    def getPolicy(self, key):
        return POLICY.get(key, False)

    def inject(self, msg, appdata=None):
        if isinstance(msg, str):
            msg = msg.encode('utf-8')
        sys.stdout.buffer.write(escape(msg) + b'\n')
        sys.stdout.buffer.flush()


class Account(potr.context.Account):
    contextclass = Context

    def __init__(self, name, key):
        super().__init__(name, 'xmpp', 0, key)

    def loadPrivkey(self):
        return self.privkey

    def savePrivkey(self):
        pass

    def saveTrusts(self):
        pass


def parse_args():
    parser = argparse.ArgumentParser()
    parser.add_argument('keys')
    parser.add_argument('account')
    parser.add_argument('peer')
    parser.add_argument('--query', action='store_true')
    parser.add_argument('--smp-init')
    parser.add_argument('--smp-question')
    parser.add_argument('--smp-secret')
    return parser.parse_args()


class SecretCheck:
    """Drives the secret check of one context and reports how it ended."""

    def __init__(self, context, args):
        self.context = context
        self.args = args
        self.initiated = False
        self.running = None
        self.question = None

    def send(self, text):
        self.context.sendMessage(potr.context.FRAGMENT_SEND_ALL, text)

    def step(self):
        if self.context.state != potr.context.STATE_ENCRYPTED:
            return
        if self.args.smp_init and not self.initiated:
            self.initiated = True
            question = self.args.smp_question.encode('utf-8') if self.args.smp_question else None
            self.context.smpInit(self.args.smp_init.encode('utf-8'), question)
        smp = self.context.crypto.smp
        if smp is None:
            return
        if smp.state == 0 and self.running is not smp:
            # The other side began; state 0 waits for our secret.
            self.running = smp
            if smp.questionReceived:
                self.send(b'smp question: ' + (self.question or b''))
            if self.args.smp_secret is not None:
                self.context.smpGotSecret(self.args.smp_secret.encode('utf-8'))
        elif smp.state == 2 and self.running is not smp:
            self.running = smp
        if self.running is smp and smp.prog in (potr.crypt.SMPPROG_SUCCEEDED, potr.crypt.SMPPROG_FAILED):
            self.running = None
            self.send(b'smp: succeeded' if smp.prog == potr.crypt.SMPPROG_SUCCEEDED else b'smp: failed')
            self.context.crypto.smp = None


def main():
    args = parse_args()
    account = Account(args.account, read_key(args.keys, args.account))
    context = account.getContext(args.peer)
    check = SecretCheck(context, args)
    if args.query:
        context.inject(account.getDefaultQueryMessage(context.getPolicy))
    for raw in sys.stdin.buffer:
        message = unescape(raw.rstrip(b'\n'))
        try:
            plain, tlvs = context.receiveMessage(message)
        except Exception:
            continue
        for tlv in tlvs or []:
            if isinstance(tlv, potr.proto.SMP1QTLV):
                check.question = tlv.msg
        if plain and context.state == potr.context.STATE_ENCRYPTED:
            context.sendMessage(potr.context.FRAGMENT_SEND_ALL, b'echo: ' + plain)
        check.step()


if __name__ == '__main__':
    main()
