#!/usr/bin/python3
# Checks the OAuth 1.0a HMAC-SHA1 signatures of recorded requests with oauthlib.
# Input (a JSON file): a list of {method, uri, authorization, body, client_secret, token_secret}.
# Prints one line per request; exits 1 when any signature does not verify.
import json
import sys
from urllib.parse import urlparse

from oauthlib.common import Request
from oauthlib.oauth1.rfc5849 import signature, utils

failed = False
for entry in json.load(open(sys.argv[1])):
    headers = {'Authorization': entry['authorization']}
    if entry['body']:
        headers['Content-Type'] = 'application/x-www-form-urlencoded'
    request = Request(entry['uri'], entry['method'], entry['body'] or None, headers)
    request.params = signature.collect_parameters(
        uri_query=urlparse(entry['uri']).query,
        body=entry['body'] or None,
        headers=headers,
        exclude_oauth_signature=True)
    request.signature = utils.unescape(dict(utils.parse_authorization_header(entry['authorization']))['oauth_signature'])
    good = signature.verify_hmac_sha1(request, entry['client_secret'], entry['token_secret'])
    print(('ok ' if good else 'BAD ') + entry['method'] + ' ' + entry['uri'])
    if not good:
        print('  base string: ' + signature.signature_base_string(
            request.http_method, signature.base_string_uri(request.uri),
            signature.normalize_parameters(request.params)))
    failed = failed or not good
sys.exit(1 if failed else 0)
