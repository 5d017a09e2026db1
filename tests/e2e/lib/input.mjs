// Typing into the page as a user does, through WebDriver's element commands (real key
// events in the web view), for the session objects of webdriver.mjs.
//
//   typeInto(driver, session, css, text)    focuses the element and types `text`
//   clearField(driver, session, css)        empties an input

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

export async function clearField(driver, session, css) {
  const element = await session.findElement(css);
  await elementCall(driver, session, element, 'clear', {});
}
