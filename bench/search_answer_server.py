#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 for bench/search_answer.sh, every file with Cache-Control:
no-store (so that a fresh page loads each index file again, as a first visit does), and takes
the figures the bench page posts to /figures: they go to the file FIGURES and the server ends.
  search_answer_server.py FOLDER PORT_FILE FIGURES
PORT_FILE receives the port the server listens on."""
import http.server
import sys
import threading

folder, port_file, figures = sys.argv[1:4]


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=folder, **kwargs)

    def end_headers(self):
        self.send_header('Cache-Control', 'no-store')
        super().end_headers()

    def log_message(self, *args):
        pass

    def do_POST(self):
        if self.path != '/figures':
            self.send_error(404)
            return
        body = self.rfile.read(int(self.headers.get('Content-Length', '0')))
        with open(figures, 'wb') as out:
            out.write(body)
        self.send_response(204)
        self.end_headers()
        threading.Thread(target=self.server.shutdown).start()


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
with open(port_file, 'w') as out:
    out.write(str(server.server_address[1]))
server.serve_forever()
