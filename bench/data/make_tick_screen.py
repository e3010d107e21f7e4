#!/usr/bin/env python3
# Makes bench/data/tick_screen.xml from the sample screen: 20 value boxes,
# 6 analog gauges, 4 linear gauges, 2 tanks, 2 text boxes, one graph scroll
# with 4 time tracks of 4 curves each, a data table and a message box:
# 40 controls that a real-time tick refreshes.
import re, sys, os

here = os.path.dirname(os.path.abspath(__file__))
src = open(os.path.join(here, '../../data/Screens/DrillingOverview.xml'), encoding='utf-8').read()

def block(tag, ident):
    m = re.search(r'(\t*)<%s id="%d">.*?\n\1</%s>' % (tag, ident, tag), src, re.S)
    return m.group(0)

def first(type_name):
    for m in re.finditer(r'(\t)<object id="(\d+)">\n\t\t<type>%s</type>.*?\n\t</object>' % re.escape(type_name), src, re.S):
        return m.group(0)
    for m in re.finditer(r'(\t\t)<object id="(\d+)">\n\t\t\t<type>%s</type>.*?\n\t\t</object>' % re.escape(type_name), src, re.S):
        return m.group(0)
    sys.exit('no ' + type_name)

def place(text, ident, top, left, first_tag='object'):
    text = re.sub(r'<%s id="\d+">' % first_tag, '<%s id="%d">' % (first_tag, ident), text, count=1)
    text = re.sub(r'<Name>[^<]*</Name>', '<Name>obj%d</Name>' % ident, text, count=1)
    text = re.sub(r'<top>-?\d+</top>', '<top>%d</top>' % top, text, count=1)
    text = re.sub(r'<left>-?\d+</left>', '<left>%d</left>' % left, text, count=1)
    return text

standard = ['HKLA', 'WOBA', 'RPMA', 'TQA', 'SPPA', 'MFIA', 'MFOA', 'ROPA', 'SPM1', 'SPM2',
            'TVA', 'MDIA', 'MTIA', 'GASA', 'METH', 'ETH', 'PRP', 'IBUT', 'NBUT', 'H2S']

def with_value(text, sv):
    return re.sub(r'<standardvalue>[^<]*</standardvalue>', '<standardvalue>%s</standardvalue>' % sv, text, count=1)

out = []
ident = 100
kinds = [('Value Box', 20), ('AnalogGauge', 6), ('LinearGauge', 4), ('Tank', 2), ('TextBox', 2)]
n = 0
for kind, count in kinds:
    proto = first(kind).replace('\t\t<object', '\t<object').replace('\n\t\t', '\n\t') if first(kind).startswith('\t\t') else first(kind)
    for i in range(count):
        t = place(proto, ident, 10 + (n // 8) * 70, 800 + (n % 8) * 50)
        out.append(with_value(t, standard[n % len(standard)]))
        ident += 1
        n += 1

scroll = block('object', 4)
graph = block('graph', 5)
curve = re.search(r'\t*<curve id="1">.*?</curve>', graph, re.S).group(0)
curves = ''.join(re.sub(r'<curve id="1">', '<curve id="%d">' % (k + 1), with_value(curve, standard[k + 4])) + '\n'
                 for k in range(4))
graph = re.sub(r'(\t*)<curves>.*?</curves>', lambda m: m.group(1) + '<curves>\n' + curves + m.group(1) + '</curves>', graph, flags=re.S)
graphs = ''.join(place(graph, 500 + k, 0, k * 150, 'graph').replace('<width>300</width>', '<width>140</width>', 1) + '\n'
                 for k in range(4))
scroll = re.sub(r'(\t*)<graphes>.*?</graphes>', lambda m: m.group(1) + '<graphes>\n' + graphs + m.group(1) + '</graphes>', scroll, flags=re.S)
out.append(place(scroll, ident, 120, 16)); ident += 1
out.append(place(block('object', 15), ident, 500, 800)); ident += 1
out.append(place(block('object', 16), ident, 700, 800)); ident += 1

head = src[:src.index('\t<object id="1">')]
open(os.path.join(here, 'tick_screen.xml'), 'w', encoding='utf-8').write(head + '\n'.join(out) + '\n</screen>\n')
