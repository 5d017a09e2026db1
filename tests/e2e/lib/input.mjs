// Typing into the page as a user does, through WebDriver's element commands (real key
// events in the web view), for the session objects of webdriver.mjs.
//
//   typeInto(driver, session, css, text)    focuses the element and types `text`
//   clearField(driver, session, css)        empties an input with the keyboard
//   hover(driver, session, css)             moves the mouse pointer onto the element
//   followNavLink(driver, session, href)    opens the main window's navigation rail under
//                                           the pointer and clicks its link to `href`

import { waitFor } from './webdriver.mjs';

async function elementCall(driver, session, elementId, action, body) {
  const response = await fetch(`${driver.base}/session/${session.id}/element/${elementId}/${action}`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`element ${action}: ${response.status} ${await response.text()}`);
}

export async function typeInto(driver, session, css, text) {
  const element = await session.findElement(css);
  await elementCall(driver, session, element, 'value', { text });
}

// Ctrl+A, release the modifier, Backspace: as a user empties a field. (WebDriver's own
// Element Clear changes the DOM value without the input events a React form listens to.)
const SELECT_ALL_AND_DELETE = '\uE009a\uE000\uE003';

export async function clearField(driver, session, css) {
  const element = await session.findElement(css);
  await elementCall(driver, session, element, 'value', { text: SELECT_ALL_AND_DELETE });
}

export async function hover(driver, session, css) {
  const element = await session.findElement(css);
  const response = await fetch(`${driver.base}/session/${session.id}/actions`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      actions: [
        {
          type: 'pointer',
          id: 'mouse',
          parameters: { pointerType: 'mouse' },
          actions: [
            { type: 'pointerMove', duration: 0, x: 0, y: 0, origin: { 'element-6066-11e4-a52e-4f735466cecf': element } },
          ],
        },
      ],
    }),
  });
  if (!response.ok) throw new Error(`hover: ${response.status} ${await response.text()}`);
}

export async function followNavLink(driver, session, href) {
  // The rail opens only under the pointer; its links can't be clicked while it is closed.
  await waitFor(() => session.findElement('nav[aria-label="Main navigation"]'), { what: 'the navigation rail' });
  await hover(driver, session, 'nav[aria-label="Main navigation"]');
  await waitFor(() => session.findElement('nav[data-open="true"]'), { what: 'the rail to open' });
  await waitFor(
    async () => {
      await session.click(await session.findElement(`a[href="${href}"]`));
      return true;
    },
    { what: `a click on the link to ${href}` },
  );
}
