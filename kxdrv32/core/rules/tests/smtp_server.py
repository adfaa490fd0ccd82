#!/usr/bin/env python3
"""A small SMTP server on the loopback address for the delivery tests.

Usage: smtp_server.py PORT_FILE OUT_DIR MODE
MODE: "accept" or "refuse-login", with ",starttls" to offer STARTTLS (with a certificate of its
own, made at start) and take the rest of the session over TLS.
Writes its port to PORT_FILE, then each accepted message to OUT_DIR as N.eml, its headers as
N.headers (name: value lines) and its attachments as N.att<k> with their file names in
N.names; every command word it reads goes into OUT_DIR/transcript as "plain WORD" or
"tls WORD"; the decoded credentials of each AUTH go into OUT_DIR/auth, one line each. Exits after 60 s without a connection, so a test can never leave it behind.
"""
import base64
import email
import email.policy
import os
import socket
import ssl
import subprocess
import sys

port_file, out_dir, mode = sys.argv[1:4]
modes = set(mode.split(","))
tls_context = None
if "starttls" in modes:
    cert, key = os.path.join(out_dir, "cert.pem"), os.path.join(out_dir, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", key, "-out", cert, "-subj", "/CN=localhost", "-days", "2"],
                   check=True, capture_output=True)
    tls_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls_context.load_cert_chain(cert, key)
server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(4)
server.settimeout(60)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.getsockname()[1]))
os.rename(port_file + ".tmp", port_file)
count = 0


def save(data):
    global count
    count += 1
    base = os.path.join(out_dir, str(count))
    with open(base + ".eml", "wb") as f:
        f.write(data)
    msg = email.message_from_bytes(data, policy=email.policy.default)
    with open(base + ".headers", "w") as f:
        for name in ("From", "To", "Subject"):
            f.write("%s: %s\n" % (name, msg[name]))
    names = []
    for k, part in enumerate(msg.iter_attachments()):
        with open("%s.att%d" % (base, k), "wb") as f:
            f.write(part.get_content() if isinstance(part.get_content(), bytes) else part.get_payload(decode=True))
        names.append(part.get_filename() or "")
    with open(base + ".names", "w") as f:
        f.write("\n".join(names))


def serve(conn):
    conn.settimeout(30)
    reader = conn.makefile("rb")
    tls = False
    send = lambda text: conn.sendall(text.encode() + b"\r\n")
    send("220 localhost test SMTP")
    while True:
        line = reader.readline()
        if not line:
            return
        word = line.strip().split(b" ")[0].upper()
        with open(os.path.join(out_dir, "transcript"), "a") as f:
            f.write("%s %s\n" % ("tls" if tls else "plain", word.decode(errors="replace")))
        if word in (b"EHLO", b"HELO"):
            offer = b"250-STARTTLS\r\n" if tls_context and not tls else b""
            conn.sendall(b"250-localhost\r\n" + offer + b"250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n")
        elif word == b"STARTTLS" and tls_context and not tls:
            send("220 2.0.0 Ready to start TLS")
            conn = tls_context.wrap_socket(conn, server_side=True)
            reader = conn.makefile("rb")
            tls = True
        elif word == b"AUTH":
            parts = line.strip().split(b" ")
            answers = parts[2:]
            if len(parts) == 2:
                send("334 ")
                answers.append(reader.readline().strip())
                if parts[1].upper() == b"LOGIN":
                    send("334 ")
                    answers.append(reader.readline().strip())
            with open(os.path.join(out_dir, "auth"), "ab") as f:
                for answer in answers:
                    f.write(base64.b64decode(answer).replace(b"\0", b" ") + b"\n")
            send("535 5.7.8 Authentication credentials invalid" if "refuse-login" in modes else "235 2.7.0 OK")
        elif word in (b"MAIL", b"RCPT", b"RSET", b"NOOP"):
            send("250 OK")
        elif word == b"DATA":
            send("354 go ahead")
            data = b""
            while True:
                chunk = reader.readline()
                if not chunk or chunk == b".\r\n":
                    break
                data += chunk[1:] if chunk.startswith(b"..") else chunk
            save(data)
            send("250 queued")
        elif word == b"QUIT":
            send("221 bye")
            return
        else:
            send("502 unknown")


while True:
    try:
        conn, _ = server.accept()
    except socket.timeout:
        break
    with conn:
        try:
            serve(conn)
        except (OSError, socket.timeout, ssl.SSLError):
            pass
