#!/usr/bin/python3
# Reads a message as the mail server received it and prints what a mail reader sees, as JSON:
# the decoded subject, the address headers, whether a Bcc header is there, and each attachment's
# file name and SHA-256. Usage: decodemail.py FILE
import email
import email.policy
import hashlib
import json
import sys

with open(sys.argv[1], "rb") as f:
    raw = f.read()
msg = email.message_from_bytes(raw, policy=email.policy.default)
attachments = []
for part in msg.iter_attachments():
    data = part.get_payload(decode=True)
    attachments.append({"filename": part.get_filename(), "type": part.get_content_type(),
                        "sha256": hashlib.sha256(data).hexdigest()})
body = msg.get_body(preferencelist=("plain",))
print(json.dumps({
    "subject": str(msg["Subject"]),
    "from": str(msg["From"]),
    "to": str(msg["To"]),
    "cc": str(msg["Cc"]) if msg["Cc"] else "",
    "bcc_header": msg["Bcc"] is not None,
    "headers": list(msg.keys()),
    "date": str(msg["Date"]),
    "message_id": str(msg["Message-ID"]),
    "body": body.get_content() if body else "",
    "attachments": attachments,
    "ascii": all(b < 128 for b in raw),
    "longest_line": max(len(line) for line in raw.split(b"\r\n")),
}, ensure_ascii=False))
