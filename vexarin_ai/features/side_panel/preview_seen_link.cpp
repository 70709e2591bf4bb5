#include "vexarin_ai/features/side_panel/preview_seen_link.h"

namespace lumaroq {

namespace {

constexpr auto kAnswerer = "lumaroqChosenLink";

// Kept small: every page runs it, and a reader should see at a glance what it trusts.
constexpr auto kScript = R"js((() => {
'use strict';
const faint = 0.1;   // a product of opacities below this shows next to nothing
let pointed = null;  // {link, href}: the link under the pointer, at its address when the pointer came onto it
let focused = null;  // {link, href}: the same for the focus
let chosen = null;   // {by, link, href, seen}: the link pressed (or opened with Enter), as it was then

const isLink = n => n instanceof Element && (n.localName === 'a' || n.localName === 'area')
    && (n.hasAttribute('href') || n.hasAttributeNS('http://www.w3.org/1999/xlink', 'href'));
const linkOf = e => e.composedPath().find(isLink) || null;
const hrefOf = link => {
    try {
        // A link of a picture holds its address as an animated string.
        return typeof link.href === 'string' ? link.href : new URL(link.href.baseVal, link.baseURI).href;
    } catch (e) {
        return '';
    }
};

// The alpha of a computed colour; a form it does not know counts as painted.
const alpha = colour => {
    const m = /^rgba\(.*,\s*([\d.]+)\)$/.exec(colour);
    return m ? parseFloat(m[1]) : colour === 'transparent' ? 0 : 1;
};
const hasBox = thing => {
    const r = thing.getBoundingClientRect();
    return r.width > 0 && r.height > 0;
};
// The parent in the tree that is drawn: a slotted element's slot, a shadow root's host.
const parentOf = el => el.assignedSlot || el.parentElement
    || (el.parentNode instanceof ShadowRoot ? el.parentNode.host : null);
const fade = el => {
    let f = 1;
    for (let e = el; e; e = parentOf(e)) {
        const s = getComputedStyle(e);
        f *= parseFloat(s.opacity);
        for (const m of s.filter.matchAll(/opacity\(([\d.]+)(%?)\)/g))
            f *= parseFloat(m[1]) / (m[2] ? 100 : 1);
    }
    return f;
};

const pictures = new Set(['img', 'canvas', 'video', 'iframe', 'object', 'embed', 'input', 'select', 'textarea',
    'button', 'meter', 'progress', 'image', 'use', 'foreignObject']);
const shapes = new Set(['path', 'rect', 'circle', 'ellipse', 'line', 'polyline', 'polygon', 'text', 'tspan',
    'textPath']);
const paintsItself = (el, s) => {
    if (pictures.has(el.localName))
        return true;
    if (shapes.has(el.localName))
        return (s.fill !== 'none' && alpha(s.fill) > 0 && parseFloat(s.fillOpacity) > 0)
            || (s.stroke !== 'none' && alpha(s.stroke) > 0 && parseFloat(s.strokeOpacity) > 0
                && parseFloat(s.strokeWidth) > 0);
    if (alpha(s.backgroundColor) > 0 || s.backgroundImage !== 'none' || s.boxShadow !== 'none'
        || s.display === 'list-item')
        return true;
    if (['Top', 'Right', 'Bottom', 'Left'].some(side => parseFloat(s['border' + side + 'Width']) > 0
        && alpha(s['border' + side + 'Color']) > 0))
        return true;
    if (s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) > 0 && alpha(s.outlineColor) > 0)
        return true;
    return ['::before', '::after'].some(p => !['none', 'normal'].includes(getComputedStyle(el, p).content));
};
const textShows = (t, s) => {
    if (!/\S/.test(t.data))
        return false;
    const range = document.createRange();
    range.selectNodeContents(t);
    return hasBox(range) && (alpha(s.getPropertyValue('-webkit-text-fill-color')) > 0 || s.textShadow !== 'none'
        || (parseFloat(s.getPropertyValue('-webkit-text-stroke-width')) > 0
            && alpha(s.getPropertyValue('-webkit-text-stroke-color')) > 0)
        || (s.textDecorationLine !== 'none' && alpha(s.textDecorationColor) > 0));
};
const shows = el => {
    const s = getComputedStyle(el);
    if (s.visibility !== 'visible')
        return false;
    const painted = (paintsItself(el, s) && hasBox(el))
        || (!(el instanceof SVGElement)
            && [...el.childNodes].some(n => n.nodeType === Node.TEXT_NODE && textShows(n, s)));
    return painted && fade(el) >= faint;
};
const within = (root, out) => {
    for (const el of root.querySelectorAll('*')) {
        out.push(el);
        if (el.shadowRoot)
            within(el.shadowRoot, out);
    }
    return out;
};
const seen = link => {
    if (link.localName === 'area') {
        const map = link.closest('map');
        return !!map && [...document.images].some(img => img.useMap === '#' + map.name && shows(img));
    }
    if (!hasBox(link))
        return false;
    const inside = within(link, [link]);
    // Far more than any link holds: taken as seen rather than slowing the press.
    return inside.length > 500 || inside.some(shows);
};

const choose = (by, link, came) => {
    let looks = false;
    try {
        looks = !!link && seen(link);
    } catch (e) {
    }
    return {by, link, looks, href: came && came.link === link ? came.href : null};
};

// The first event that brings the pointer onto a link records the link's address then.
const onPointer = e => {
    if (!e.isTrusted)
        return;
    const link = linkOf(e);
    if (link !== (pointed && pointed.link))
        pointed = link && {link, href: hrefOf(link)};
};
for (const type of ['pointerrawupdate', 'pointerover', 'pointermove', 'pointerdown', 'mouseover', 'mousemove',
    'mousedown'])
    addEventListener(type, onPointer, true);
addEventListener('pointerout', e => {
    if (e.isTrusted && !e.relatedTarget)
        pointed = null;
}, true);
addEventListener('pointerdown', e => {
    if (e.isTrusted && e.button === 0)
        chosen = choose('pointer', linkOf(e), pointed);
}, true);
addEventListener('focus', e => {
    if (!e.isTrusted)
        return;
    const link = linkOf(e);
    focused = link && {link, href: hrefOf(link)};
}, true);
addEventListener('keydown', e => {
    if (e.isTrusted && e.key === 'Enter')
        chosen = choose('keyboard', linkOf(e), focused);
}, true);

globalThis.lumaroqChosenLink = by => {
    const c = chosen;
    chosen = null;
    if (!c || c.by !== by || !c.link || !c.looks || c.href === null)
        return '';
    return hrefOf(c.link) === c.href ? c.href : '';
};
})();
)js";

} // namespace

QWebEngineScript previewSeenLinkScript()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("lumaroq-seen-link"));
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QString::fromUtf8(kScript));
    return script;
}

QString previewChosenLinkQuestion(PreviewLinkChoice::By by)
{
    const char *way = by == PreviewLinkChoice::By::keyboard ? "keyboard" : "pointer";
    return QStringLiteral("typeof %1 === 'function' ? %1('%2') : ''")
        .arg(QLatin1String(kAnswerer), QLatin1String(way));
}

} // namespace lumaroq
