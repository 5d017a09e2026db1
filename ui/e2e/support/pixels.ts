import type { Page } from "@playwright/test";

export interface PixelCensus {
  /** Share of pixels as dark as the window's painted background. */
  dark: number;
  /** Share of light pixels: text, icons, pictures. */
  light: number;
}

/**
 * Sorts the pixels of a PNG screenshot into dark and light, decoding it in the page's
 * own canvas. A window that draws nothing is all white (light 1, dark 0); one that draws
 * only its background has almost no light pixels.
 */
export async function census(page: Page, png: Buffer): Promise<PixelCensus> {
  const url = `data:image/png;base64,${png.toString("base64")}`;
  return page.evaluate(async (source) => {
    const image = new Image();
    image.src = source;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext("2d")!;
    context.drawImage(image, 0, 0);
    const { data } = context.getImageData(0, 0, image.width, image.height);
    let dark = 0;
    let light = 0;
    for (let i = 0; i < data.length; i += 4) {
      const luma =
        0.2126 * data[i] + 0.7152 * data[i + 1] + 0.0722 * data[i + 2];
      if (luma < 60) dark++;
      else if (luma > 110) light++;
    }
    const total = data.length / 4;
    return { dark: dark / total, light: light / total };
  }, url);
}
