#!/usr/bin/python3
"""A consumer signing with python3-oauthlib against the loopback OAuth 1.0a service.

Usage: oauth1peer.py <service base URL> <consumer key> <consumer secret> <header|query|body>
Runs the whole flow, then calls the API with repeated parameter names, and once with a wrong
consumer secret; prints the statuses and bodies as one JSON object.
"""
import json
import sys
import urllib.error
import urllib.parse
import urllib.request

from oauthlib.oauth1 import (Client, SIGNATURE_TYPE_AUTH_HEADER, SIGNATURE_TYPE_BODY,
                             SIGNATURE_TYPE_QUERY)

FORM = 'application/x-www-form-urlencoded'
PLACES = {'header': SIGNATURE_TYPE_AUTH_HEADER, 'query': SIGNATURE_TYPE_QUERY, 'body': SIGNATURE_TYPE_BODY}


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


OPENER = urllib.request.build_opener(urllib.request.ProxyHandler({}), NoRedirect)


def send(method, uri, headers=None, body=None):
    data = body.encode() if body is not None else None
    request = urllib.request.Request(uri, data=data, method=method, headers=headers or {})
    try:
        with OPENER.open(request, timeout=60) as reply:
            return reply.status, reply.read().decode(), dict(reply.headers)
    except urllib.error.HTTPError as error:
        return error.code, error.read().decode(), dict(error.headers)


def signed(client, method, uri, form):
    """Signs and sends; form is a form body (or None), kept for the body placement too."""
    headers = {'Content-Type': FORM} if form is not None else {}
    uri, headers, body = client.sign(uri, http_method=method, body=form, headers=headers)
    status, text, _ = send(method, uri, headers, body)
    return status, text


def main():
    base, key, secret, place = sys.argv[1:5]
    kind = PLACES[place]
    result = {}
    # The body placement needs a form body to carry the parameters.
    form = 'flow=1' if place == 'body' else None

    client = Client(key, client_secret=secret, callback_uri='http://127.0.0.1:9/done?x=1', signature_type=kind)
    status, text = signed(client, 'POST', base + '/oauth/request_token', form)
    result['request_token'] = status
    if status != 200:
        print(json.dumps(result))
        return
    token = dict(urllib.parse.parse_qsl(text))

    status, page, _ = send('GET', base + '/oauth/authorize?oauth_token=' + urllib.parse.quote(token['oauth_token']))
    result['authorize'] = status
    status, _, headers = send('GET', base + '/oauth/authorize/allow?oauth_token=' + urllib.parse.quote(token['oauth_token']))
    location = urllib.parse.urlsplit(headers.get('Location', ''))
    back = dict(urllib.parse.parse_qsl(location.query))
    result['callback'] = [status, location.path, back.get('x'), back.get('oauth_token') == token['oauth_token']]

    client = Client(key, client_secret=secret, resource_owner_key=token['oauth_token'],
                    resource_owner_secret=token['oauth_token_secret'], verifier=back.get('oauth_verifier'),
                    signature_type=kind)
    status, text = signed(client, 'POST', base + '/oauth/access_token', form)
    result['access_token'] = status
    access = dict(urllib.parse.parse_qsl(text))

    client = Client(key, client_secret=secret, resource_owner_key=access.get('oauth_token'),
                    resource_owner_secret=access.get('oauth_token_secret'), signature_type=kind)
    # Repeated names, sorted by value in the base string: a=10 before a=2. The parameters
    # of the body placement need a form, which a GET has not.
    get = 'POST' if place == 'body' else 'GET'
    result['api_get'] = signed(client, get, base + '/api/items?a=2&a=10&a=1&b=x%20y&c=%2B', form)
    result['api_post'] = signed(client, 'POST', base + '/api/items?a=2&a=1', 'c=3&c=1&c=%E2%82%AC&a=0')

    wrong = Client(key, client_secret=secret + 'x', resource_owner_key=access.get('oauth_token'),
                   resource_owner_secret=access.get('oauth_token_secret'), signature_type=kind)
    result['wrong_secret'] = signed(wrong, get, base + '/api/items?a=1', form)
    print(json.dumps(result))


if __name__ == '__main__':
    main()
