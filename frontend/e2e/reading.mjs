// What a reader meets on a page, measured in the page: the accessibility engine's findings, the
// heads of panels and cards with their type, texts cut by their box, sideways scrolling, and the
// colours a text is drawn in over what lies behind it.
import axe from "axe-core";

// The WCAG 2.x A and AA rules, and the order of headings, which the engine counts as best
// practice only.
const AXE_OPTIONS = {
  runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21aa", "wcag22aa"] },
  rules: { "heading-order": { enabled: true } },
  resultTypes: ["violations"],
};

// The findings that fail a page: serious or critical ones, and any heading out of order; each as
// "rule (impact): element: what is wrong". The engine judges colours only of what is on screen,
// so the window grows, at its width, by what its scrolled areas hide, for the run. The engine is
// loaded once per document, by the debugger's evaluation: the page's policy refuses a script
// element.
export async function accessibilityFaults(page) {
  if (!(await page.evaluate(() => typeof window.axe === "object"))) await page.evaluate(axe.source);
  const size = page.viewportSize();
  const hidden = await page.evaluate(() =>
    Math.max(0, ...[...document.querySelectorAll("*")]
      .filter((node) => /auto|scroll/.test(getComputedStyle(node).overflowY))
      .map((node) => node.scrollHeight - node.clientHeight)),
  );
  if (hidden > 0) await page.setViewportSize({ width: size.width, height: size.height + hidden });
  const violations = await page
    .evaluate((options) => window.axe.run(document, options).then((r) => r.violations.map((v) => ({
      id: v.id,
      impact: v.impact,
      nodes: v.nodes.map((node) => `${node.target.join(" ")}: ${node.failureSummary?.replace(/\s+/g, " ")}`),
    }))), AXE_OPTIONS)
    .finally(() => (hidden > 0 ? page.setViewportSize(size) : undefined));
  return violations
    .filter((v) => v.impact === "serious" || v.impact === "critical" || v.id === "heading-order")
    .flatMap((v) => v.nodes.map((node) => `${v.id} (${v.impact}): ${node}`));
}

// Each panel's and card's head, with its type: the heading or label that holds the box's first
// text. A head of the panel header kind (`panel-title`, or a heading of a `tool-header`) is a
// panel head; any other is a card title.
export const boxHeads = (page) =>
  page.evaluate(() => {
    const shown = (node) => node.getClientRects().length > 0 && getComputedStyle(node).visibility === "visible";
    const firstText = (box) => {
      const walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT, {
        acceptNode: (text) =>
          text.textContent.trim() !== "" && shown(text.parentElement) && !text.parentElement.closest("[aria-hidden='true'], svg")
            ? NodeFilter.FILTER_ACCEPT
            : NodeFilter.FILTER_SKIP,
      });
      return walker.nextNode()?.parentElement ?? null;
    };
    return [...document.querySelectorAll(".tool-panel, .panel")].filter(shown).flatMap((box) => {
      const head = firstText(box)?.closest("h1, h2, h3, h4, h5, h6, label, legend");
      if (!head || !box.contains(head)) return [];
      const style = getComputedStyle(head);
      const rank = head.matches(".panel-title, .tool-header :is(h1, h2, h3, h4, h5, h6)") ? "panel" : "card";
      return [{ text: head.textContent.trim(), rank, type: `${style.fontSize} ${style.fontWeight}` }];
    });
  });

// Texts their box cuts, and boxes that scroll sideways, except the texts of unbounded length that
// are cut with an ellipsis and show themselves whole as their tooltip (`unbounded`: selectors).
export const cutTexts = (page, unbounded) =>
  page.evaluate((exempt) => {
    const faults = [];
    const root = document.scrollingElement;
    if (root.scrollWidth > root.clientWidth) faults.push(`the window scrolls sideways (${root.scrollWidth} of ${root.clientWidth} px)`);
    for (const node of document.body.querySelectorAll("*")) {
      if (node.closest("svg") || node.matches("input, select, textarea") || node.clientWidth <= 1) continue;
      if (node.scrollWidth <= node.clientWidth || node.textContent.trim() === "") continue;
      const style = getComputedStyle(node);
      if (style.overflowX === "visible" || style.visibility !== "visible") continue;
      const ellipsis = style.textOverflow === "ellipsis";
      if (ellipsis && node.title === node.textContent && exempt !== "" && node.matches(exempt)) continue;
      const what = ellipsis ? "cut with an ellipsis" : style.overflowX === "hidden" || style.overflowX === "clip" ? "clipped" : "scrolls sideways";
      faults.push(`${node.className || node.tagName}: "${node.textContent.trim().slice(0, 80)}" ${what} (${node.clientWidth} of ${node.scrollWidth} px)`);
    }
    return faults;
  }, unbounded.join(", "));

// Text colours and the backgrounds they are drawn over, as sRGB 0-255 triples, the way the page
// composes them, once colour transitions have ended: for each pair, `text` and `back` are
// colours of CSS (tokens among them); `node` a selector whose first element gives the text colour
// and, without `back`, the background, its own over those of its ancestors down to the first
// opaque one.
export const drawnColours = (page, pairs) =>
  page.evaluate(async (pairs) => {
    // A theme just set starts colour transitions; they end at once when motion is reduced.
    document.documentElement.getBoundingClientRect();
    await Promise.all(document.getAnimations().filter((run) => run instanceof CSSTransition).map((run) => run.finished));
    const canvas = document.createElement("canvas");
    canvas.width = canvas.height = 1;
    const pen = canvas.getContext("2d", { willReadFrequently: true });
    const paint = (colours) => {
      pen.fillStyle = "#fff";
      pen.fillRect(0, 0, 1, 1);
      for (const colour of colours) {
        pen.fillStyle = colour;
        pen.fillRect(0, 0, 1, 1);
      }
      return [...pen.getImageData(0, 0, 1, 1).data].slice(0, 3);
    };
    const resolve = (expression, property) => {
      const probe = document.createElement("span");
      probe.style[property] = expression;
      document.body.append(probe);
      const value = getComputedStyle(probe)[property];
      probe.remove();
      return value;
    };
    return pairs.map(({ text, back, node }) => {
      const target = node === undefined ? null : document.querySelector(node);
      if (node !== undefined && target === null) throw new Error(`nothing shows ${node}`);
      const layers = [];
      if (back !== undefined) layers.push(resolve(back, "backgroundColor"));
      for (let at = target; back === undefined && at; at = at.parentElement) {
        const colour = getComputedStyle(at).backgroundColor;
        layers.unshift(colour);
        // Opaque: the same over black as over white.
        if (paint(["#000", colour]).join() === paint([colour]).join()) break;
      }
      const textColour = target === null ? resolve(text, "color") : getComputedStyle(target).color;
      return { text: paint([...layers, textColour]), back: paint(layers) };
    });
  }, pairs);
