#!/usr/bin/env python3
"""Writes the seed corpora (fuzz/corpus) and the inputs of past findings (fuzz/findings).

Seeds are small valid inputs of each reader; findings are the inputs that once showed a fault,
kept so that the replay test in ./test runs them for ever. Run from anywhere; it overwrites the
files it writes and leaves others alone (inputs that libFuzzer added to a corpus stay).
"""
import os
import struct

ROOT = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(ROOT, '..', 'tests', 'compiler', 'data')


def put(folder, target, name, data):
    d = os.path.join(ROOT, folder, target)
    os.makedirs(d, exist_ok=True)
    if isinstance(data, str):
        data = data.encode('utf-8')
    with open(os.path.join(d, name), 'wb') as f:
        f.write(data)


def read(*parts):
    with open(os.path.join(DATA, *parts), 'rb') as f:
        return f.read()


SEP = b'\n=====\n'
pargen = read('golden_station', 'project', 'ParGen.xml')
topics = read('golden_station', 'project', 'MQTT_Set_Topic.xml')
receive = read('golden_station', 'project', 'J1939_Rec_Frames.xml')
send = read('golden_full', 'project', 'J1939_Send_Frames.xml')

# --- seeds --------------------------------------------------------------------------------------
put('corpus', 'xml', 'plain.xml', '<a b="1" c=\'2\'><b>t&amp;&#x41;</b><!--c--><?pi x?><![CDATA[<>]]></a>')
put('corpus', 'xml', 'declared.xml', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<r x="é"/>')
put('corpus', 'xml', 'latin1.xml', '<?xml version="1.0" encoding="ISO-8859-1"?><r>Caf\xe9</r>'.encode('latin-1'))
put('corpus', 'xml', 'utf16.xml', '\ufeff<r a="1">x</r>'.encode('utf-16-le'))
put('corpus', 'xml', 'doctype.xml', '<!DOCTYPE r [<!ENTITY e "v">]><r>&e;</r>')
put('corpus', 'xml', 'namespaces.xml', '<p:r xmlns:p="urn:x" p:a="1" xmlns="urn:y"><p:c/></p:r>')
put('corpus', 'xml', 'pargen.xml', pargen)
for t in ['0', '31', '0x1F', '$1F', '-2147483648', ' +7', 'x10', '2147483648', '$80000000', '1 ']:
    put('corpus', 'int_text', 'n_' + t.strip().replace('$', 'dollar').replace('-', 'minus').replace('+', 'plus') + '.txt', t)
put('corpus', 'int_text', 'utf16.txt', '\ufeff12'.encode('utf-16-le'))
put('corpus', 'int_text', 'cp1252.txt', b'\x80\x93abc\xe9')
put('corpus', 'language', 'english.lng', open(os.path.join(ROOT, '..', 'lang', 'English.lng'), 'rb').read())
put('corpus', 'language', 'lines.lng', '; c\r\nSTR1 = Datei\r\nSTR2 = ¶ blank ¶\nSTR5150 = fixed\nSTRx = no\nSTR3=tight\n')
put('corpus', 'language', 'cp1252.lng', b'STR1 = Gr\xfc\xdfe \x80\r\n')
put('corpus', 'settings', 'kolvane.xml', '<Kolvane><lastproj><projectname>Plant</projectname></lastproj>'
    '<lastipadd><ipaddress>10.0.0.7</ipaddress></lastipadd><lastlang><language>Deutsch</language></lastlang>'
    '<lastinternet><enable_internet>1</enable_internet><enable_update>0</enable_update>'
    '<enable_jump_field_tables>1</enable_jump_field_tables><Double_Click_Auto_Size>1</Double_Click_Auto_Size>'
    '</lastinternet></Kolvane>')
put('corpus', 'pargen', 'station.xml', pargen)
put('corpus', 'pargen', 'small.xml', '<Par_Gen><MQTT_Server_Port>$75B</MQTT_Server_Port><WiFi_SSID> a&#10;b </WiFi_SSID></Par_Gen>')
put('corpus', 'topics', 'station.xml', topics)
put('corpus', 'topics', 'short.xml', read('golden_short', 'project', 'MQTT_Set_Topic.xml'))
put('corpus', 'receive_frames', 'station.xml', receive)
put('corpus', 'send_frames', 'full.xml', send)
cert = b'-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIUQ\n-----END CERTIFICATE-----\n'
pargen_cert = pargen.replace(b'<TLS_Enable>0</TLS_Enable>',
                             b'<TLS_Enable>1</TLS_Enable><TLS_Client_CA_Certificate>cert.pem</TLS_Client_CA_Certificate>')
put('corpus', 'compiler', 'station.txt', pargen + SEP + topics + SEP + receive + SEP + send)
put('corpus', 'compiler', 'certificate.txt', pargen_cert + SEP + topics + SEP + SEP + SEP + cert)
put('corpus', 'compiler', 'topics_only.txt', SEP + topics)


def bank1(area=0x88000):
    b = bytearray(2048)
    struct.pack_into('<I', b, 0xCC, 0x80000)
    struct.pack_into('<I', b, 0xD0, 0x84000)
    struct.pack_into('<I', b, 0x590, area)
    struct.pack_into('<I', b, 0x7FC, sum(b[:0x7FC]))
    return bytes(b)


def area_header(size):
    a = bytearray(size)
    a[0x0E:0x12] = b'MQTC'
    a[0x27:0x2B] = b'MQTW'
    for off in (0x08, 0x81, 0x8D, 0x95, 0xA1, 0xA5, 0xD4):  # pointers to the shared empty text
        struct.pack_into('<I', a, off, 0x88000 + 0xDC)
    return a


a = area_header(0x100)
a[0xDD:0xE5] = b'broker\x00\x00'
struct.pack_into('<I', a, 0x08, 0x88000 + 0xDD)
put('corpus', 'bank_decoder', 'header.bin', bank1() + bytes(a))
put('corpus', 'bank_decoder', 'bank1_only.bin', bank1())
for t in ['', 'VER. 0.000', 'VER. 1.105', '1.103', 'VER. 9.999\r\n', 'garbage']:
    put('corpus', 'version_answer', (t.strip().replace(' ', '_').replace('.', '') or 'empty') + '.txt', t)

op = ('<Operation><Ope_Protection_Enabled/><Ope_GoToBoot_Before>0</Ope_GoToBoot_Before>'
      '<Ope_GoToApp_Before>0</Ope_GoToApp_Before><Ope_IP_Address/><Ope_Port>2008</Ope_Port>'
      '<Ope_Port_Sec>2007</Ope_Port_Sec><Ope_Erase_Memory>1</Ope_Erase_Memory>'
      '<Ope_FileName>@SCRATCH@/image.bin</Ope_FileName><Ope_Start_Address>0x80000</Ope_Start_Address>'
      '<Ope_Memory_Type>0</Ope_Memory_Type><Ope_Bank_Type>2</Ope_Bank_Type><Ope_Read_Back>1</Ope_Read_Back>'
      '<Ope_Write_CSS>0</Ope_Write_CSS><Ope_Address_CSS>0x7900</Ope_Address_CSS><Ope_Command_CSS>0</Ope_Command_CSS>'
      '<Ope_Write_Internal_Data>0</Ope_Write_Internal_Data><Ope_WID_Command>0</Ope_WID_Command>'
      '<Ope_WID_Data>2,0</Ope_WID_Data><Ope_WID_Address>0x7A00</Ope_WID_Address>'
      '<Ope_GoToApp_After>1</Ope_GoToApp_After></Operation>')


def job(ops):
    return ('<Ethernet_Update><Version>1000</Version><Title>t</Title><IP_Address_Dev>127.0.0.1</IP_Address_Dev>'
            '<Application_Port>10000</Application_Port><Boot_Port>2008</Boot_Port><Boot_Port_Sec>2007</Boot_Port_Sec>'
            '<Address_Protection>0x7800</Address_Protection><Protections><Protection>0x5A3</Protection>'
            '<Protection>0x1C7</Protection><Protection>0xE69</Protection></Protections>'
            '<Operations>' + ops + '</Operations></Ethernet_Update>')


put('corpus', 'updater_job', 'one.xml', job(op))


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else (crc << 1)
            crc &= 0xFFFF
    return crc


def packet(cmd, seq, addr, payload=b''):
    body = bytes([0x4B, cmd]) + struct.pack('>HI', seq, addr)  # overwritten below from the real format
    return body + payload


put('corpus', 'updater_datagram', 'text.bin', b'GW52807 BOOT 1.0\r\n\x01')
# Simulator inputs: port selector, length, then the packet without its CRC (the harness adds it).
def sim(port, cmd, seq, addr, payload=b''):
    body = bytes([cmd, 0]) + struct.pack('>H', seq) + struct.pack('>I', addr) + payload
    return bytes([port, len(body)]) + body


put('corpus', 'simulator', 'unlock_write.bin',
    sim(1, 0x01, 1, 0) + sim(1, 0x03, 2, 0x7800, struct.pack('>HHH', 0x5A3, 0x1C7, 0xE69)) +
    sim(1, 0x04, 3, 0x80000, struct.pack('>I', 0x800)) + sim(1, 0x05, 4, 0x80000, b'abcd') +
    sim(2, 0x06, 5, 0x80000, struct.pack('>H', 4)) + sim(1, 0x09, 6, 0))

# --- findings -----------------------------------------------------------------------------------
# 1: a declared encoding read two ways.
put('findings', 'xml', 'utf7.xml', '<?xml version="1.0" encoding="UTF-7"?><Par_Gen><WiFi_SSID>a+AKM-b</WiFi_SSID></Par_Gen>')
put('findings', 'xml', 'windows1252.xml',
    '<?xml version="1.0" encoding="windows-1252"?><Par_Gen><WiFi_SSID>Caf\xe9</WiFi_SSID></Par_Gen>'.encode('cp1252'))
put('findings', 'pargen', 'windows1252.xml',
    '<?xml version="1.0" encoding="windows-1252"?><Par_Gen><WiFi_SSID>Caf\xe9</WiFi_SSID></Par_Gen>'.encode('cp1252'))
put('findings', 'pargen', 'utf7.xml', '<?xml version="1.0" encoding="UTF-7"?><Par_Gen><WiFi_SSID>x</WiFi_SSID></Par_Gen>')
# 2: a certificate holding a 0 byte, and a binary one.
put('findings', 'compiler', 'certificate_nul.txt', pargen_cert + SEP + SEP + SEP + SEP +
    b'-----BEGIN CERTIFICATE-----\nMIIB\x00szCCAVmgAwIBAgIUQ\n-----END CERTIFICATE-----\n')
put('findings', 'compiler', 'certificate_der.txt', pargen_cert + SEP + SEP + SEP + SEP +
    bytes.fromhex('308201b33082015aa003020102021431') + b'\x05\x00')
# 3: many subscription records pointing at one long text.
records, text = 400, 8000
size = 0xDD + records * (12 + 4 + 27) + text + 1
a = area_header(size)
topics_at, qos_at = 0xDD, 0xDD + records * 12
subs_at = qos_at + records * 4
text_at = subs_at + records * 27
struct.pack_into('<I', a, 0x61, records)
struct.pack_into('<III', a, 0x65, 0x88000 + topics_at, 0x88000 + qos_at, 0x88000 + subs_at)
for i in range(records):
    struct.pack_into('<I', a, subs_at + i * 27 + 12, 0x88000 + text_at)
    struct.pack_into('<I', a, subs_at + i * 27 + 16, 0x88000 + text_at + i)
a[text_at:text_at + text] = b'T' * text
put('findings', 'bank_decoder', 'shared_text.bin', bank1() + bytes(a))
# 4: namespace declarations only the full reader refuses.
put('findings', 'xml', 'xmlns_xml.xml', '<a xmlns="http://www.w3.org/XML/1998/namespace"/>')
put('findings', 'xml', 'xmlns_xmlns.xml', '<a xmlns="http://www.w3.org/2000/xmlns/"/>')
put('findings', 'xml', 'xmlns_prefix.xml', '<a xmlns:p="http://www.w3.org/2000/xmlns/"/>')
# 5: attributes de-duplicated quadratically (the large case is built by a test).
put('findings', 'xml', 'attributes.xml', '<a ' + ' '.join('a%d="%d"' % (i, i) for i in range(2000)) + '/>')
put('findings', 'xml', 'attributes_repeated.xml', '<a ' + ' '.join('a%d="%d"' % (i, i) for i in range(40)) + ' a7="x"/>')
# 6: a job with more operations than any job holds; cells with control characters.
put('findings', 'updater_job', 'many_operations.xml', job(op * 40))
put('findings', 'topics', 'control.xml', '<MQTT_Set_Topic><MQTT_Publish><row Topic="a&#9;b" Template="x&#13;&#10;y"/>'
    '</MQTT_Publish></MQTT_Set_Topic>')
