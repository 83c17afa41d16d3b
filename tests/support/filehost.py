#!/usr/bin/env python3
"""A file host on 127.0.0.1 for the uploader's tests.

POST /upload-file takes a multipart form. The host checks the Referer (the
root of the host the request names) and the form (one part, named "file",
with exactly a Content-Disposition and a Content-Type header), reports each
request as one JSON line on stdout and answers as scripted.

Commands come as JSON lines on stdin:
  {"answer": {"status": 302, "location": "..."}}   queue an answer
  {"answer": {"status": 500}}                     an error status
  {"answer": {"close": true}}                     read the request, close without answering
  {"answer": {"stall": true, "status": ..., ...}} stop reading the body until "resume"
  {"resume": true}
  {"clear": true}                                 drop the queued answers
An answer with "times": N serves the next N requests (a client may retry a
closed request). Without a queued answer the host answers 201 without Location.
A complete upload's record says whether its body ends with the closing
boundary ("closed"); a cut-off one's gives the length and SHA-256 of the part
data that arrived ("data_received", "data_sha256").
The first line on stdout is {"port": N}.
"""

import email.message
import email.parser
import email.policy
import hashlib
import json
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

answers = []
answers_lock = threading.Lock()
resume = threading.Event()
out_lock = threading.Lock()


def emit(obj):
    with out_lock:
        sys.stdout.write(json.dumps(obj) + "\n")
        sys.stdout.flush()


def form_boundary(content_type):
    msg = email.message.Message()
    msg["Content-Type"] = content_type
    boundary = msg.get_param("boundary")
    return boundary.encode("latin-1") if isinstance(boundary, str) else None


def part_data_received(content_type, body):
    """The bytes of the first part that arrived, after its header's blank line."""
    boundary = form_boundary(content_type)
    if boundary is None or not body.startswith(b"--" + boundary + b"\r\n"):
        return b""
    end = body.find(b"\r\n\r\n")
    return b"" if end < 0 else body[end + 4:]


def check_form(content_type, body, rec):
    """Fills rec with what the form holds; returns the reason it is refused, or None."""
    msg = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + body)
    if not msg.is_multipart():
        return "not multipart"
    parts = list(msg.iter_parts())
    rec["parts"] = len(parts)
    if len(parts) != 1:
        return "parts: %d" % len(parts)
    part = parts[0]
    rec["part_headers"] = [[k, str(v)] for k, v in part.raw_items()]
    rec["name"] = part.get_param("name", header="content-disposition")
    rec["filename"] = part.get_param("filename", header="content-disposition")
    rec["part_type"] = part.get("Content-Type")
    data = part.get_payload(decode=True) or b""
    rec["size"] = len(data)
    rec["sha256"] = hashlib.sha256(data).hexdigest()
    names = sorted(k.lower() for k, _ in part.raw_items())
    if names != ["content-disposition", "content-type"]:
        return "part headers: %s" % names
    if part.get_content_disposition() != "form-data" or rec["name"] != "file":
        return "not the file field"
    if rec["filename"] is None:
        return "no filename"
    return None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        with answers_lock:
            answer = dict(answers[0]) if answers else {"status": 201}
            if answers:
                answers[0]["times"] = answers[0].get("times", 1) - 1
                if answers[0]["times"] <= 0:
                    answers.pop(0)
        host = self.headers.get("Host", "")
        rec = {
            "event": "upload",
            "path": self.path,
            "host": host,
            "referer": self.headers.get("Referer"),
            "content_type": self.headers.get("Content-Type", ""),
        }
        length = int(self.headers.get("Content-Length", "0"))
        body = b""
        try:
            if answer.get("stall"):
                body = self.rfile.read(min(length, 65536))
                emit({"event": "stalled", "received": len(body)})
                resume.wait()
            while len(body) < length:
                chunk = self.rfile.read(min(1 << 20, length - len(body)))
                if not chunk:
                    break
                body += chunk
        except OSError:
            pass
        rec["length"] = length
        rec["received"] = len(body)
        if len(body) < length:
            rec["event"] = "incomplete"
            data = part_data_received(rec["content_type"], body)
            rec["data_received"] = len(data)
            rec["data_sha256"] = hashlib.sha256(data).hexdigest()
            emit(rec)
            self.close_connection = True
            return

        refused = None
        if self.path != "/upload-file":
            refused = "path " + self.path
        elif rec["referer"] != "http://%s/" % host:
            refused = "referer %r" % rec["referer"]
        else:
            refused = check_form(rec["content_type"], body, rec)
        boundary = form_boundary(rec["content_type"])
        rec["closed"] = boundary is not None and body.endswith(b"\r\n--" + boundary + b"--\r\n")
        rec["refused"] = refused
        emit(rec)

        if answer.get("close"):
            self.close_connection = True
            return
        status = 400 if refused else answer.get("status", 201)
        self.send_response(status)
        if not refused and "location" in answer:
            self.send_header("Location", answer["location"])
        self.send_header("Content-Length", "0")
        self.end_headers()


def read_commands():
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        command = json.loads(line)
        if "answer" in command:
            with answers_lock:
                answers.append(command["answer"])
            emit({"event": "queued"})
        if command.get("resume"):
            resume.set()
        if command.get("clear"):
            with answers_lock:
                answers.clear()
            resume.clear()
            emit({"event": "cleared"})
    # The test has gone.
    server.shutdown()


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
emit({"port": server.server_address[1]})
threading.Thread(target=read_commands, daemon=True).start()
server.serve_forever()
