"""The demo mirror offers its next release only once a client has really taken
the whole file of the first: a client that goes with part of the file unread in
its socket (as a killed launcher does) leaves the feed as it was, and so does a
client that has read everything but not yet closed; a client that reads all and
closes makes the feed name the next release.

Usage: mirror_serving.py MIRROR APPS_FOLDER"""

import json
import socket
import tempfile
import time

from drive import Failure, Mirror, check, run, wait_for


def get(port, path):
    """Sends a GET on a connection of its own and returns the socket and the
    answer's head, leaving the body to be read."""
    connection = socket.create_connection(("127.0.0.1", port), timeout=30)
    connection.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode())
    received = b""
    while b"\r\n\r\n" not in received:
        chunk = connection.recv(65536)
        check(chunk, f"the mirror closed the connection before answering {path}")
        received += chunk
    head, _, rest = received.partition(b"\r\n\r\n")
    return connection, head.decode(), rest


def content_length(head):
    for line in head.split("\r\n"):
        name, _, value = line.partition(":")
        if name.lower() == "content-length":
            return int(value)
    raise Failure(f"no Content-Length in {head!r}")


def read_exactly(connection, body, size):
    while len(body) < size:
        chunk = connection.recv(min(65536, size - len(body)))
        check(chunk, f"the mirror ended the file after {len(body)} of {size} bytes")
        body += chunk
    return body


def feed_version(port):
    connection, head, body = get(port, "/feed.json")
    with connection:
        body = read_exactly(connection, body, content_length(head))
    release = json.loads(body)["release_info"]["apps"]["marovela-piano"]["latest_release"]
    return release["tag"], release["assets"][0]["download_url"]


def main(mirror_program, apps):
    with tempfile.TemporaryDirectory(prefix="mirror-serving-") as work:
        # Fast, and a file small enough for the sockets' buffers to take the
        # rest of it at once while a client doesn't read.
        mirror = Mirror(mirror_program, apps, work, rate=64 * 1024 * 1024, padding_mib=1)
        try:
            port = int(mirror.url.split(":")[2].split("/")[0])
            version, url = feed_version(port)
            check(version == "1.0.0", f"the feed starts at {version}")
            path = url[url.index("/files/"):]

            # 1. Half read, then gone with the rest unread: not served.
            connection, head, body = get(port, path)
            size = content_length(head)
            read_exactly(connection, body, size // 2)
            # Give the mirror the time to hand the rest of the file to the system;
            # should it still be sending, the close breaks its send instead, which
            # must not count either.
            time.sleep(1)
            connection.close()
            wait_for("the mirror to see the reset or publish",
                     lambda: any(line.startswith(("unfinished ", "published ")) for line in mirror.requests()),
                     timeout=30)
            check(feed_version(port)[0] == "1.0.0", f"a half-read file counted as served: {mirror.requests()}")

            # 2. All read but the connection kept: not yet served.
            connection, head, body = get(port, path)
            read_exactly(connection, body, content_length(head))
            time.sleep(1)
            check(feed_version(port)[0] == "1.0.0", f"an unclosed download counted as served: {mirror.requests()}")

            # 3. ... then closed in order: the next release appears.
            connection.close()
            wait_for("the feed to name 1.1.0", lambda: feed_version(port)[0] == "1.1.0", timeout=30, step=0.1)
            check(any(line == "published 1.1.0" for line in mirror.requests()), f"{mirror.requests()}")
        finally:
            mirror.stop()
    print("mirror serving: a reset and an open connection don't count, an orderly close does")
    return 0


if __name__ == "__main__":
    run(main)
