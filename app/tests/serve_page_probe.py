# Prints what the first page open in a Chromium shows, through its DevTools WebSocket (a raw socket:
# python3 in Debian has no WebSocket module of its own): a line "OVERLAY: ..." with the preview's
# problems box (empty without one), then a line "BODY: ..." with the page's text, line breaks as blanks.
# Usage: serve_page_probe.py DEVTOOLS_PORT
import base64, json, os, socket, struct, sys, urllib.request

port = int(sys.argv[1])
pages = [p for p in json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=5))
         if p["type"] == "page"]
path = pages[0]["webSocketDebuggerUrl"].split(str(port), 1)[1]
sock = socket.create_connection(("127.0.0.1", port), timeout=5)
key = base64.b64encode(os.urandom(16)).decode()
sock.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
             f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n".encode())
buffer = b""
while b"\r\n\r\n" not in buffer:
    chunk = sock.recv(4096)
    if not chunk:
        sys.exit("the DevTools socket closed during the handshake")
    buffer += chunk
status, buffer = buffer.split(b"\r\n", 1)[0], buffer.split(b"\r\n\r\n", 1)[1]
if b" 101 " not in status:
    sys.exit("the DevTools socket refused the handshake: " + status.decode(errors="replace"))

expression = ("JSON.stringify({overlay: (document.getElementById('mirelta-problems') || {}).textContent || '',"
              " body: document.body ? document.body.innerText : ''})")
payload = json.dumps({"id": 1, "method": "Runtime.evaluate",
                      "params": {"expression": expression, "returnByValue": True}}).encode()
mask = os.urandom(4)
length = bytes([0x80 | len(payload)]) if len(payload) < 126 else bytes([0x80 | 126]) + struct.pack(">H", len(payload))
sock.sendall(b"\x81" + length + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))


def take(count):
    global buffer
    while len(buffer) < count:
        chunk = sock.recv(65536)
        if not chunk:
            sys.exit("the DevTools socket closed")
        buffer += chunk
    part, buffer = buffer[:count], buffer[count:]
    return part


message = b""
while True:
    first, second = take(2)
    size = second & 0x7F
    if size == 126:
        size = struct.unpack(">H", take(2))[0]
    elif size == 127:
        size = struct.unpack(">Q", take(8))[0]
    message += take(size)
    if not first & 0x80:
        continue  # a fragment: more follows
    answer, message = json.loads(message), b""
    if answer.get("id") == 1:
        break
result = json.loads(answer["result"]["result"]["value"])
print("OVERLAY: " + result["overlay"].replace("\n", " "))
print("BODY: " + result["body"].replace("\n", " "))
